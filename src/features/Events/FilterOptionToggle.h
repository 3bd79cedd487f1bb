#pragma once

#include <QCheckBox>

#include <optional>

namespace pennafor {

class TagView;

/// One choice of a filter popup: a checkbox whose label fills the row, the
/// option's name in 12-point type on one line, or for a tag its chip (icon and
/// colour, as everywhere else). Anywhere on the row toggles it, and so does the
/// space key. Given less than its whole width the row narrows, its name cut
/// with "…": a long name never widens the popup.
class FilterOptionToggle : public QCheckBox {
    Q_OBJECT
public:
    /// `tagID` set draws the label as that tag's chip.
    FilterOptionToggle(const QString& name, std::optional<QString> tagID, QWidget* parent = nullptr);

    /// The tag chip drawn as the label; null for a plain option.
    TagView* tagView() const { return m_tag; }
    /// Leaves an icon's room before a tag without one, so its name lines up
    /// with the names of tags that have an icon in the same list.
    void setIconRoom(bool reserved);
    /// How far the chip stands right of where the label starts.
    int chipIndent() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool hitButton(const QPoint& pos) const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Where the label starts: after the box and the style's spacing.
    int labelLeft() const;
    void placeChip();
    /// The plain name, cut to the room the row leaves it.
    void fitName();

    QString m_line; ///< a plain option's name on one line, each character kept to its first units
    TagView* m_tag = nullptr; ///< a child; null for a plain option
    bool m_iconRoom = false;
};

} // namespace pennafor
