#pragma once
// The panel layouts with the markup's rules: a grid of Auto, pixel and star tracks with spacing,
// a stack with spacing, and a single child; margins, sizes and alignments of every child.
#include "platform/qt/node.hpp"

#include <QLayout>
#include <QWidgetItem>

#include <memory>
#include <vector>

namespace larkspan::platform::detail {

class XamlLayout : public QLayout {
  public:
    enum class Mode : std::uint8_t { Grid, Stack, Single };
    XamlLayout(QWidget* parent, std::weak_ptr<Node> owner, Mode mode);
    ~XamlLayout() override;

    // Replaces the laid-out children (widgets must be children of the parent widget).
    void set_children(const std::vector<std::pair<QWidget*, std::weak_ptr<Node>>>& children);
    // Extra insets inside the owner's padding (a button's frame).
    void set_extra_insets(QMargins margins) { extra_ = margins; }
    // Whether the owner's padding applies (false where the widget applies it itself).
    void set_use_padding(bool use) { use_padding_ = use; }
    // A button's content takes its own height, centred, as the markup's vertical content
    // alignment does: a row of an icon and a label stays on the button's middle line.
    void set_center_content(bool center) { center_content_ = center; }
    // Inside a scroll viewer the content keeps its desired size on the scrolling axes.
    void set_minimum_axes(bool width, bool height) {
        min_width_ = width;
        min_height_ = height;
        invalidate();
    }

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void invalidate() override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }

  private:
    struct Entry {
        QWidgetItem* item;
        std::weak_ptr<Node> node;
    };
    QMargins insets(const Node& owner) const;
    QSize measure(double width_limit) const; // width_limit < 0: unbounded
    void arrange(const QRect& rect) const;
    void solve_grid(const Node& owner, double width, double height, std::vector<double>& cols,
                    std::vector<double>& rows) const;

    std::weak_ptr<Node> owner_;
    Mode mode_;
    std::vector<Entry> entries_;
    QMargins extra_;
    bool use_padding_ = true;
    bool center_content_ = false;
    bool min_width_ = false, min_height_ = false;
    mutable bool hint_valid_ = false;
    mutable QSize hint_;
    mutable int hfw_width_ = -1;
    mutable int hfw_height_ = 0;
    mutable std::int8_t hfw_known_ = -1;
};

// The desired outer size of a child (margins included) when it may use `width_limit` (< 0: any).
QSizeF desired_size(const Node& node, QWidget* widget, double width_limit);
HorizontalAlignment effective_halign(const Node& node);
VerticalAlignment effective_valign(const Node& node);
// Places a child inside its slot by its margins, size limits and alignments; `center_stretched`
// centres a vertically stretched child at its own height.
QRect place(const Node& node, QWidget* widget, const QRectF& slot, bool center_stretched = false);

} // namespace larkspan::platform::detail
