/*
 * Shows the steps still open in a set-up and keeps them in line with the model and session. Two
 * paths update the page: the model's changed signal and new currencies run refresh(), which sets
 * visibility, picker, error and button, while changes to tags, members or the user run
 * rebuildTags(), which replaces the chips. User actions go the other way, into the model, and come
 * back through those signals. The constructor runs both paths once after all widgets exist.
 */
#include "features/Setup/ResumeSetupPage.h"

#include "core/session/Session.h"
#include "design/keyboard/BusyHolder.h"
#include "design/kit/BorderlessButton.h"
#include "design/kit/CapsuleShape.h"
#include "design/kit/GroupedForm.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/TokenLabel.h"
#include "design/layout/FlowLayout.h"
#include "design/records/TagView.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Inventory/InventoryOrder.h"
#include "features/Setup/CustomTagRow.h"
#include "features/Setup/InvitationsSection.h"
#include "features/Setup/SetupForm.h"
#include "features/Setup/SetupModel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace pennafor {

namespace {

/// A tag chip on the subtle capsule, with its remove button for editors.
class TagChip : public QWidget {
public:
    // `removable` is fixed for the life of the chip; when editing rights change, rebuildTags()
    // makes new chips.
    TagChip(const TagDTO& tag, bool removable, QWidget* parent)
        : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(4);
        TagView::Options options;
        options.id = tag.id;
        options.flavor = TagView::Flavor::Label;
        options.size = 10;
        row->addWidget(new TagView(tag.name, options, this));
        if (removable) {
            remove = new BorderlessButton(QStringLiteral("xmark"), Theme::secondaryLabel(), this);
            // The prefix is what removeButtons() looks for, so a change here must be made there
            // too.
            remove->setObjectName(QStringLiteral("remove-") + tag.id);
            remove->setIconSize(QSize(8, 8));
            remove->setFixedSize(14, 14);
            // Translated in the page's context, as this class has no Q_OBJECT and so no context of
            // its own.
            remove->setToolTip(ResumeSetupPage::tr("Remove"));
            remove->setAccessibleName(remove->toolTip());
            row->addWidget(remove);
        }
    }

    // Null on a chip that cannot be removed; check it before connecting.
    QToolButton* remove = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        CapsuleShape::paint(painter, QRectF(rect()), Theme::subtleFill().resolve(this));
    }
};

} // namespace

ResumeSetupPage::ResumeSetupPage(SetupModel* model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("setupResume"));
    // While the completion or a join runs, the keyboard waits on the page.
    m_busy = new BusyHolder(this, tr("Saving…"));
    // Sections appear in the order they are added between beginPage() and finishPage(), so the
    // invitations come first and the failure line last.
    const SetupForm::Page layout = SetupForm::beginPage(this, model);
    GroupedForm* form = layout.form;
    m_invitations = layout.invitations;

    GroupedSection* currency = form->addSection(tr("Base currency"));
    m_currencySection = currency;
    m_currency = new QComboBox(currency);
    m_currency->setObjectName(QStringLiteral("baseCurrency"));
    currency->form()->addRow(tr("Everything converts into"), m_currency);

    GroupedSection* tags = form->addSection(tr("Your tags"));
    m_tagsSection = tags;
    m_chips = new QWidget(tags);
    m_flow = new FlowLayout(6, m_chips);
    tags->rows()->addWidget(m_chips);
    m_noTags = new TokenLabel(tr("No tags yet — add a few below, or keep none and tag later."), Theme::tertiaryLabel(),
        Typography::systemFont(11), tags);
    m_noTags->setWrapped();
    tags->rows()->addWidget(m_noTags);
    m_custom = new CustomTagRow(
        model, [this] { m_model->submitResumeCustomTag(); }, tags);
    tags->rows()->addWidget(m_custom);

    m_error = form->addFailureSection();
    m_error->setObjectName(QStringLiteral("setupError"));
    m_continue = SetupForm::finishPage(this, layout, tr("Continue"), QStringLiteral("continueSetup"));

    // activated is sent for the user's choice alone, so filling the picker in refresh() does not
    // write back into the model.
    connect(m_currency, &QComboBox::activated, this,
        [this](int index) { m_model->setCurrencyCode(m_currency->itemData(index).toString()); });
    connect(m_continue, &QPushButton::clicked, this, [this] {
        // Drops a press while a completion or a join is running, so the two cannot overlap from
        // this button.
        if (!m_model->isWorking())
            m_model->completeResume();
    });
    // Return anywhere on the page presses "Continue"; the custom tag's field keeps it to add the tag.
    for (int key : { Qt::Key_Return, Qt::Key_Enter }) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, m_continue, &QPushButton::click);
    }
    connect(m_model, &SetupModel::changed, this, &ResumeSetupPage::refresh);
    // Without a session there is nothing to listen to, and the page still builds.
    if (Session* session = m_model->session()) {
        connect(session, &Session::currenciesChanged, this, &ResumeSetupPage::refresh);
        // One loop can cover these signals because their member pointers share a type. Members and
        // user are included since they can change whether the user may edit, and with it the
        // remove buttons.
        for (auto signal : { &Session::tagsChanged, &Session::membersChanged, &Session::userChanged })
            connect(session, signal, this, &ResumeSetupPage::rebuildTags);
    }
    rebuildTags();
    refresh();
}

QList<QToolButton*> ResumeSetupPage::removeButtons() const
{
    QList<QToolButton*> buttons;
    // The search finds children that still exist though their chip has left the layout, so chips
    // marked "gone" by rebuildTags() are skipped. The button's parent is the chip that carries the
    // mark.
    for (QToolButton* button : m_chips->findChildren<QToolButton*>()) {
        if (button->objectName().startsWith(QStringLiteral("remove-")) && !button->parent()->property("gone").toBool())
            buttons.append(button);
    }
    return buttons;
}

// Marks the old chips as gone, empties the flow and builds a chip for each tag of the session.
// With no session it stops after the emptying.
void ResumeSetupPage::rebuildTags()
{
    for (int i = 0; i < m_flow->count(); ++i) {
        // The mark has to be set before clear(), while the layout can still name its chips.
        if (QWidget* chip = m_flow->itemAt(i)->widget())
            chip->setProperty("gone", true);
    }
    m_flow->clear();
    Session* session = m_model->session();
    if (!session)
        return;
    // By the code points of the composed names, as the Accounts & Tags screen orders them.
    const QList<TagDTO> tags = InventoryOrder::tags(session->tags());
    const bool canEdit = session->canEdit();
    for (const TagDTO& tag : tags) {
        auto* chip = new TagChip(tag, canEdit, m_chips);
        // Copies the tag, since the sorted list it comes from ends with this call.
        if (chip->remove)
            connect(chip->remove, &QToolButton::clicked, this, [this, tag] { m_model->removeTag(tag); });
        m_flow->addWidget(chip);
    }
    m_chips->setVisible(!tags.isEmpty());
    // Either the chips or the hint is shown: with no tags the chip area hides and the hint takes
    // its place.
    m_noTags->setVisible(tags.isEmpty());
    m_custom->setVisible(canEdit);
    m_chips->updateGeometry();
}

// Copies the model's state into the widgets. With only the currency open, for example,
// needsCurrency shows the picker's section and needsTags hides the tags. The tag chips are left
// untouched, so frequent model changes such as typing do not rebuild them.
void ResumeSetupPage::refresh()
{
    const SetupModel::Phase& phase = m_model->phase();
    m_currencySection->setVisible(phase.needsCurrency);
    m_tagsSection->setVisible(phase.needsTags);
    if (Session* session = m_model->session())
        SetupForm::fillCurrencies(m_currency, session->currencies(), m_model->currencyCode());
    m_error->setText(m_model->error().value_or(QString()));
    m_error->setVisible(m_model->error().has_value());
    m_continue->setText(m_model->isWorking() ? tr("Saving…") : tr("Continue"));
    m_busy->enable(m_continue, !m_model->isWorking(), m_model->isWorking());
    // The title may have changed between "Continue" and "Saving…", so the layout is told to ask
    // for the button's size again.
    m_continue->updateGeometry();
}

} // namespace pennafor
