#pragma once

#include <QList>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace pennafor {

/// A segmented switch whose segments show a symbol and a title, the selected one
/// filled with the accent colour. The value is the host's: it reads `value()`,
/// sets it with `setValue()`, and hears picks through `valueChanged`. With the
/// keyboard on it, Left and Right pick the segment beside the selected one,
/// before any window shortcut on those keys.
class IconSegmentedPicker : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString title; ///< label, and the name assistive technology reads for the segment
        QString systemImage; ///< platform symbol name; an unknown one shows the title alone
        QVariant value;
    };

    explicit IconSegmentedPicker(QList<Segment> segments, QWidget* parent = nullptr);

    const QList<Segment>& segments() const { return m_segments; }
    /// The selected segment, -1 before any value has matched.
    int selectedIndex() const { return m_selected; }
    /// The selected segment's value; invalid while none is selected.
    QVariant value() const;
    /// Selects the first segment with this value; a value no segment has leaves the selection.
    void setValue(const QVariant& value);

    /// Whether segment `index` shows a symbol.
    bool showsSymbol(int index) const;
    /// Segments show their symbol alone, the title as its tooltip; a segment
    /// without a drawn symbol keeps its title.
    void setIconsOnly(bool iconsOnly);
    /// The small control size: a smaller title, tighter segments and a lower track,
    /// for narrow columns; given less than its width, its segments draw closer
    /// around their titles.
    void setSmall(bool small);
    bool isSmall() const { return m_small; }
    /// Whether segment `index` shows its title.
    bool showsTitle(int index) const { return !m_iconsOnly || !showsSymbol(index); }
    /// The rectangle of segment `index` in widget coordinates.
    QRect segmentRect(int index) const;
    /// Picks segment `index` as a click on it does; an index the segments do
    /// not have is ignored.
    void pickSegment(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    /// The user picked a segment; carries its value.
    void valueChanged(const QVariant& value);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// Shows segment `index` as the selected one and tells assistive technology.
    void select(int index);
    const QList<int>& segmentWidths() const;
    /// Each segment's symbol and title without the padding around them.
    const QList<int>& contentWidths() const;
    QSize sizeFor(int padding) const;
    /// The padding on each side of a segment's content at the current width.
    int padding() const;
    int trackHeight() const;
    /// Works out the padding and segment widths for the current width, once
    /// per width: painting and hit tests ask for them per segment.
    void measure() const;
    /// The font, the segments' look or the control size changed.
    void forgetMeasures();

    QList<Segment> m_segments;
    int m_selected = -1;
    bool m_iconsOnly = false;
    bool m_small = false;

    mutable std::optional<QList<int>> m_contentWidths;
    mutable int m_measuredWidth = -1;
    mutable int m_padding = 0;
    mutable QList<int> m_segmentWidths;
};

} // namespace pennafor
