#pragma once
// A picture decoded away from the UI thread: a large one takes long enough to stall the window.
// Decoding runs on any thread; Image::SetPicture shows the result on the UI thread.
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/xaml.hpp"

namespace larkspan::platform {

struct PictureData; // the decoded pixels, opaque outside the platform

class DecodedPicture {
  public:
    DecodedPicture() = default;
    explicit DecodedPicture(std::shared_ptr<const PictureData> data) : data_(std::move(data)) {}
    bool IsValid() const { return data_ != nullptr; }
    SizeInt32 PixelSize() const; // {0, 0} when not valid
    const std::shared_ptr<const PictureData>& data() const { return data_; }

  private:
    std::shared_ptr<const PictureData> data_;
};

// PNG, JPEG, GIF, WebP, BMP or SVG, known by the bytes themselves; not valid when they do not
// decode (or would unpack past the reader's allocation limit).
[[nodiscard]] DecodedPicture decode_picture(std::string_view bytes);
// The same, read from the file as it decodes (never whole into memory first). A link is refused.
[[nodiscard]] DecodedPicture decode_picture_file(const std::filesystem::path& path);

} // namespace larkspan::platform
