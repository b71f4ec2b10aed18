#pragma once
// Our own widgets for the elements that Qt has no close match for.
#include "platform/qt/layout.hpp"
#include "platform/qt/node.hpp"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace larkspan::platform::detail {

// Grid, StackPanel and Border: paints its background and border, lays out its children.
class PanelWidget : public QWidget {
  public:
    PanelWidget(QWidget* parent, const NodePtr& node, XamlLayout::Mode mode);
    XamlLayout* xaml_layout() const { return layout_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::weak_ptr<Node> node_;
    XamlLayout* layout_;
};

// TextBlock: elides or wraps at paint time, so it can shrink below its text.
class TextBlockWidget : public QWidget {
  public:
    TextBlockWidget(QWidget* parent, const NodePtr& node);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void refresh();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::weak_ptr<Node> node_;
    QString text_;
    mutable QSize hint_;
};

class IconWidget : public QWidget {
  public:
    IconWidget(QWidget* parent, const NodePtr& node);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::weak_ptr<Node> node_;
};

// Button and HyperlinkButton: Fluent-like painting, text or element content.
class ButtonWidget : public QPushButton {
  public:
    ButtonWidget(QWidget* parent, const NodePtr& node);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }
    XamlLayout* xaml_layout() const { return layout_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::weak_ptr<Node> node_;
    XamlLayout* layout_;
};

class SelectorItemWidget : public QAbstractButton {
  public:
    SelectorItemWidget(QWidget* parent, const NodePtr& node);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::weak_ptr<Node> node_;
};

class RingWidget : public QWidget {
  public:
    RingWidget(QWidget* parent, const NodePtr& node);
    QSize sizeHint() const override { return QSize(32, 32); }
    void refresh();
    bool spinning() const { return timer_.isActive(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::weak_ptr<Node> node_;
    QTimer timer_;
    int angle_ = 0;
};

// ListView: realizes only the rows in view, all of one height.
class ListViewWidget : public QAbstractScrollArea {
  public:
    ListViewWidget(QWidget* parent, const NodePtr& node);
    QSize sizeHint() const override { return QSize(320, 200); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }
    void rows_changed();
    void update_rows();
    int realized_rows() const;
    void scroll_to(int index);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int row_at(int y) const;
    void open_row_at(int y); // a double click at that height of the viewport
    void select(int index);
    int row_height();
    std::weak_ptr<Node> node_;
    int row_height_ = 0;
    int measured_width_ = -1;
    bool pending_ = false;
};

// TabView: a strip of equal tabs with close buttons and an add button over the selected page.
class TabViewWidget : public QWidget {
  public:
    TabViewWidget(QWidget* parent, const NodePtr& node);
    void rebuild();
    void show_selected();
    void relayout_strip();
    QWidget* tab_widget(int index) const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    std::weak_ptr<Node> node_;
    QWidget* strip_;
    QWidget* pages_;
    QAbstractButton* add_;
    std::vector<QWidget*> tabs_;
};

QIcon glyph_icon_for(std::string_view glyph);
VirtualKey virtual_key_of(int qt_key);
int qt_key_of(VirtualKey key);
void install_key_filter(QWidget* widget, const NodePtr& node);
void apply_font(QWidget* widget, const Node& node);
void realize_children(Node& node); // a realized container's child widgets and layout
void forget_widgets(Node& node);

} // namespace larkspan::platform::detail
