#pragma once

#include "design/kit/ToggleChip.h"

namespace pennafor {

class TagView;

/// A small bordered toggle labelled by a starter tag.
class StarterTagToggle : public ToggleChip {
    Q_OBJECT
public:
    StarterTagToggle(const QString& name, const QString& icon, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    TagView* tagView() const { return m_tag; }

private:
    QString m_name;
    TagView* m_tag;
};

} // namespace pennafor
