#pragma once

#include "core/models/TagDTO.h"

#include <QWidget>

namespace pennafor {

class IconSegmentedPicker;
class TokenLabel;

/// The kind of a tag: three segments (Category, Shop, Place) under a "Kind"
/// label, with a fixed footnote. It only reports picks; the host stores them.
class TagKindPicker : public QWidget {
    Q_OBJECT
public:
    explicit TagKindPicker(TagKind kind, QWidget* parent = nullptr);

    TagKind kind() const { return m_kind; }
    void setKind(TagKind kind);
    IconSegmentedPicker* segments() const { return m_segments; }

    /// The small control size, for a host that sets the picker among small
    /// controls: the segments take it, the label and footnote keep their fonts.
    void setSmall(bool small);

    static QString footnote();

    /// As wide as the footnote on one line, or the segments if wider: a host that
    /// sets the picker at its natural width gives it the height its text needs.
    QSize sizeHint() const override;

Q_SIGNALS:
    void kindChanged(pennafor::TagKind kind);

private:
    TagKind m_kind;
    IconSegmentedPicker* m_segments = nullptr;
    TokenLabel* m_note = nullptr;
};

} // namespace pennafor
