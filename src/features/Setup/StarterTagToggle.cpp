#include "features/Setup/StarterTagToggle.h"

#include "design/records/TagView.h"
#include "design/theme/TypedText.h"

namespace pennafor {

StarterTagToggle::StarterTagToggle(const QString& name, const QString& icon, QWidget* parent)
    : ToggleChip(typedButtonText(name), parent) // as the button's text a lone "&" would be a shortcut
    , m_name(name)
{
    setAccessibleName(name);
    TagView::Options options;
    options.flavor = TagView::Flavor::Label;
    options.size = 10;
    options.pendingIcon = icon;
    m_tag = new TagView(name, options, this);
    setLabel(m_tag);
}

} // namespace pennafor
