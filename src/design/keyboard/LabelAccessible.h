#pragma once

#include <QAccessibleWidget>

class QLabel;

namespace pennafor {

/// What assistive technology reads of a label: what Qt's own label interface
/// offers (its text as static text, a picture as a graphic, the field it
/// labels, its picture's description), with every text read as spoken text,
/// so a member's name the label draws isolated reads without the marks.
class LabelAccessible : public QAccessibleWidget, public QAccessibleImageInterface {
public:
    explicit LabelAccessible(QLabel* label);

    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match = QAccessible::AllRelations) const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    QString imageDescription() const override;
    QSize imageSize() const override;
    QPoint imagePosition() const override;

private:
    QLabel* label() const;
    /// The words the label shows, as Qt reads them when no name is set.
    QString shownWords() const;
};

} // namespace pennafor
