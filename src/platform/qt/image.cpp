// Image. The node holds the decoded picture; the widget keeps one copy scaled to its size, so a
// repaint of a large picture does not scale it again.
#include "platform/qt/image.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "platform/picture.hpp"

namespace larkspan::platform {

struct PictureData {
    QImage image;
};

using detail::ImageState;
using detail::Kind;
using detail::Node;
using detail::NodePtr;

namespace detail {

namespace {

class ImageWidget : public QWidget {
  public:
    ImageWidget(QWidget* parent, const NodePtr& node) : QWidget(parent), node_(node) {}
    // The box gives the size and the picture fits it, so the picture asks for no room of its own.
    QSize sizeHint() const override { return QSize(0, 0); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }
    void refresh() {
        scaled_ = QPixmap();
        updateGeometry();
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        NodePtr n = node_.lock();
        if (!n) return;
        const QImage& picture = state_of<ImageState>(*n).picture;
        if (picture.isNull() || width() <= 0 || height() <= 0) return;
        // Fits the box keeping its proportions; a small picture keeps its own size.
        const qreal ratio = devicePixelRatioF();
        QSize target = picture.size();
        if (target.width() > width() * ratio || target.height() > height() * ratio)
            target = picture.size().scaled(
                QSize(static_cast<int>(width() * ratio), static_cast<int>(height() * ratio)),
                Qt::KeepAspectRatio);
        if (scaled_.isNull() || scaled_.size() != target) {
            scaled_ =
                QPixmap::fromImage(target == picture.size() ? picture
                                                            : picture.scaled(target, Qt::KeepAspectRatio,
                                                                             Qt::SmoothTransformation));
            scaled_.setDevicePixelRatio(ratio);
        }
        const QSizeF shown = QSizeF(scaled_.size()) / ratio;
        QPainter p(this);
        p.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), scaled_);
    }

  private:
    std::weak_ptr<Node> node_;
    QPixmap scaled_;
};

QWidget* create_image(Node& n, QWidget* parent) {
    n.widget = new ImageWidget(parent, n.shared_from_this());
    return n.widget;
}

} // namespace

constinit const ElementType IMAGE_TYPE{
    .name = "Image",
    .kind = Kind::Image,
    .base = Kind::FrameworkElement,
    .abstract = false,
    .make_state = [] -> std::unique_ptr<ElementState> { return std::make_unique<ImageState>(); },
    .create = create_image,
    .sync = [](Node& n) { static_cast<ImageWidget*>(n.widget.data())->refresh(); },
};

} // namespace detail

LARKSPAN_ACCEPTS(Image)

namespace {

// The decodes running on workers, for stop_picture_decodes. Never destroyed: a worker may still
// leave it while the process ends.
struct Decodes {
    std::mutex lock;
    std::condition_variable done;
    int running = 0;
    std::atomic<bool> closed{false};   // no new decode starts
    std::atomic<bool> stopping{false}; // the running ones' reads fail
};

Decodes& decodes() {
    static Decodes& all = *new Decodes;
    return all;
}

// Counts one decode while alive.
class DecodeTurn {
  public:
    DecodeTurn() {
        const std::lock_guard guard(decodes().lock);
        ++decodes().running;
    }
    DecodeTurn(const DecodeTurn&) = delete;
    DecodeTurn& operator=(const DecodeTurn&) = delete;
    ~DecodeTurn() {
        const std::lock_guard guard(decodes().lock);
        --decodes().running;
        decodes().done.notify_all();
    }
};

// Reads `inner` and fails every read once the platform shuts down, which ends a decode within
// one of the reader's chunks: the image readers cannot be interrupted otherwise.
class StoppableDevice : public QIODevice {
  public:
    explicit StoppableDevice(QIODevice& inner) : inner_(inner) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return inner_.isSequential(); }
    qint64 size() const override { return inner_.size(); }
    bool seek(qint64 position) override { return QIODevice::seek(position) && inner_.seek(position); }

  protected:
    qint64 readData(char* data, qint64 most) override {
        if (decodes().stopping.load(std::memory_order_relaxed)) return -1;
        return inner_.read(data, most);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    QIODevice& inner_;
};

// The format comes from the bytes, not from what the server claims; the reader's allocation
// limit refuses pictures that would unpack to hundreds of megabytes. QImage may be made on any
// thread; only its conversion to a pixmap, at paint time, needs the UI thread.
DecodedPicture decode_from(QIODevice& source) {
    const DecodeTurn turn;
    if (decodes().closed) return {};
    StoppableDevice device(source);
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.isNull()) return {};
    return DecodedPicture(std::make_shared<const PictureData>(PictureData{std::move(picture)}));
}

} // namespace

namespace detail {

void stop_picture_decodes() {
    Decodes& all = decodes();
    all.closed = true;
    std::unique_lock guard(all.lock);
    const auto finished = [&] { return all.running == 0; };
    // A picture within the reader's allocation limit decodes in well under a second: waiting
    // for it is quiet, while a failed read makes libpng write its complaint to stderr.
    if (all.done.wait_for(guard, std::chrono::seconds(1), finished)) return;
    // A reader returns within one chunk of its read failing; the bound only keeps a wedged one
    // from holding the exit.
    all.stopping = true;
    (void)all.done.wait_for(guard, std::chrono::seconds(2), finished);
}

} // namespace detail

SizeInt32 DecodedPicture::PixelSize() const {
    if (!data_) return {};
    return {data_->image.width(), data_->image.height()};
}

DecodedPicture decode_picture(std::string_view bytes) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return decode_from(buffer);
}

DecodedPicture decode_picture_file(const std::filesystem::path& path) {
    // Opened here rather than by QFile, which would follow a link planted at the name.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    return decode_from(file);
}

bool Image::SetSource(std::string_view bytes) const {
    return SetPicture(decode_picture(bytes));
}

bool Image::SetPicture(const DecodedPicture& picture) const {
    if (!node_) return false;
    // A picture that is not valid clears the old one.
    detail::state_of<ImageState>(*node_).picture = picture.IsValid() ? picture.data()->image : QImage();
    detail::sync(*node_);
    if (NodePtr parent = node_->parent.lock()) detail::children_changed(*parent);
    return picture.IsValid();
}

void Image::ClearSource() const {
    if (!node_) return;
    detail::state_of<ImageState>(*node_).picture = QImage();
    detail::sync(*node_);
}

SizeInt32 Image::PixelSize() const {
    if (!node_) return {};
    const QImage& picture = detail::state_of<ImageState>(*node_).picture;
    return {picture.width(), picture.height()};
}

} // namespace larkspan::platform
