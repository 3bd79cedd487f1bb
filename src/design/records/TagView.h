#pragma once

#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <optional>

namespace pennafor {

/// One tag, drawn the same way on every screen: the same colour pair for the same name
/// (whatever its letter case) and the same glyph.
///  - chip: glyph and name on the tag's tinted fill;
///  - label: glyph and name in the surrounding text colour;
///  - option: the icon tile (or a placeholder symbol) and the name, for pickers.
/// The icon is asked of the installed `TagIconLookup` at every paint.
class TagView : public QWidget {
    Q_OBJECT
public:
    enum class Flavor { Chip, Label, Option };

    struct Options {
        std::optional<QString> id; ///< the tag's id
        Flavor flavor = Flavor::Chip;
        qreal size = 13; ///< text size of the label and option flavours
        std::optional<QString> placeholder; ///< symbol shown by an option without icon
        std::optional<QString> pendingIcon; ///< picked in an editor, not yet saved
    };

    TagView(const QString& name, Options options, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    const Options& options() const { return m_options; }
    void setPendingIcon(std::optional<QString> icon);

    /// The icon shown now, if any.
    std::optional<QString> icon() const;
    /// Where the glyph (or tile, or placeholder) is drawn; empty without one.
    QRectF iconRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    /// The narrowest it is worth drawing: its icon, the first character of its
    /// name and the ellipsis. A host that gives it less than its size hint
    /// (down to this) gets the name cut, as a narrowed chip of a table row.
    int leastWidth() const;
    /// The name as drawn at the view's width: whole, or cut with an ellipsis.
    QString shownName() const;

    /// How far an option's name stands from its left edge when it has an icon tile.
    static qreal optionIconRoom();

    /// The title and image of a menu or picker item for a tag: the glyph image, or the
    /// "tag" symbol when the tag has no icon (or icons are off, or nobody is signed in).
    struct MenuLabel {
        QString title;
        QIcon icon;
        bool hasTagIcon = false;
    };
    static MenuLabel menuLabel(const QString& name, const std::optional<QString>& id);

    /// The 16 by 16 image of a tag glyph for menus, rendered once per icon id at the primary
    /// screen's scale (2 when there is none) and kept.
    static QPixmap menuIcon(const QString& iconID);

    /// The corner radius of a chip.
    static constexpr qreal kChipRadius = 4;

    /// A chip drawn without a widget (table cells): its size, and the chip with its
    /// top-left corner at `origin`, colours resolved against `widget`. A `width`
    /// below the chip's own narrows it, its name ending in an ellipsis.
    static QSizeF chipSize(const QString& name, const std::optional<QString>& id);
    static void paintChip(QPainter& painter, const QString& name, const std::optional<QString>& id,
        const QPointF& origin, const QWidget* widget, std::optional<qreal> width = std::nullopt);
    /// The name as a chip `width` wide shows it: whole, or cut with an ellipsis that
    /// follows the last letter kept, never a space.
    static QString chipText(const QString& name, const std::optional<QString>& id, qreal width);
    /// The narrowest chip worth drawing: its glyph, the first letter and the ellipsis.
    static qreal leastChipWidth(const QString& name, const std::optional<QString>& id);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout {
        QSizeF size;
        QRectF icon;
        QRectF text;
        qreal padX = 0; ///< before the icon and after the name
    };
    Layout layout() const;
    QFont textFont() const;

    QString m_name;
    /// The name as drawn whole: on one line, each character kept to its first units.
    QString m_line;
    Options m_options;
};

} // namespace pennafor
