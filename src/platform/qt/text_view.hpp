#pragma once
// The read-only multi-line text box: one string and an index of its line starts, painting only the
// lines and columns in view. A document-based editor lays out every block of a text, which takes
// the better part of a second for the megabytes of a large response.

#include <QAbstractScrollArea>
#include <QString>

#include <algorithm>
#include <string>
#include <vector>

namespace larkspan::platform::detail {

class TextViewWidget : public QAbstractScrollArea {
    // Its own class name is what picks its accessible description.
    Q_OBJECT
  public:
    explicit TextViewWidget(QWidget* parent);

    void set_text(const std::string& utf8);
    void set_placeholder(const QString& text);
    const QString& text() const { return text_; }
    qsizetype line_count() const { return static_cast<qsizetype>(starts_.size()); }
    void select_all();
    QString selected_text() const;
    void copy() const;
    std::pair<qsizetype, qsizetype> selection() const { return std::minmax(anchor_, cursor_); }
    qsizetype cursor_offset() const { return cursor_; }
    void set_selection(qsizetype anchor, qsizetype cursor) {
        move_cursor(position_of(anchor), false);
        move_cursor(position_of(cursor), true);
    }
    // Find matches as offsets into text(), in order and not overlapping; the current one (an index,
    // or -1) is drawn distinct and scrolled into view. A new text drops them.
    void set_highlights(std::vector<std::pair<qsizetype, qsizetype>> ranges, qsizetype current);
    qsizetype highlight_count() const { return static_cast<qsizetype>(highlights_.size()); }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    struct Position {
        qsizetype line = 0, column = 0;
    };
    qsizetype line_start(qsizetype line) const { return starts_[static_cast<std::size_t>(line)]; }
    qsizetype line_length(qsizetype line) const; // without its line end
    qsizetype offset_of(Position p) const { return line_start(p.line) + p.column; }
    Position position_of(qsizetype offset) const;
    Position position_at(QPoint viewport_point) const;
    double x_of(qsizetype line, qsizetype column) const; // from the text's left edge
    qsizetype column_at(qsizetype line, double x) const;
    void metrics_changed();
    void update_scroll_ranges();
    void ensure_visible(Position p);
    void move_cursor(Position to, bool extend);
    int visible_lines() const;

    QString text_;
    QString placeholder_;
    // Whether a line is measured by columns (a fixed-width font, nothing but characters that
    // take one column, or too long to shape) rather than shaped.
    bool by_columns(qsizetype line) const;
    std::vector<qsizetype> starts_{0}; // offset of each line's first character
    std::vector<bool> mixed_;          // lines with characters that may not take one column
    qsizetype longest_ = 0;            // columns of the longest line (two for a mixed character)
    bool fixed_pitch_ = true;
    double advance_ = 8; // one column, in a fixed-width font
    int line_height_ = 16, ascent_ = 12;
    qsizetype anchor_ = 0, cursor_ = 0; // the selection, as offsets into text_
    bool dragging_ = false;
    std::vector<std::pair<qsizetype, qsizetype>> highlights_;
    qsizetype current_highlight_ = -1;
};

} // namespace larkspan::platform::detail
