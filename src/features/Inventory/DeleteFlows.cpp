#include "features/Inventory/DeleteFlows.h"

#include "core/TextRules.h"
#include "core/session/Session.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/DestructiveButton.h"
#include "design/kit/GroupedForm.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/NamePicker.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/SheetButtonRow.h"
#include "design/kit/TokenLabel.h"
#include "design/records/TagView.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Inventory/SheetParts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pennafor {

namespace {
const QString kMoveChoice = QStringLiteral("move");
const QString kDeleteChoice = QStringLiteral("delete");
} // namespace

DeleteFlowSheet::DeleteFlowSheet(const QString& section, const QString& moveTitle, const QString& deleteTitle,
    const QString& targetLabel, QSize size, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(section);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(size);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* form = new GroupedForm;
    GroupedSection* box = form->addSection(section);
    QVBoxLayout* content = box->rows();

    m_checking = new QWidget(box);
    auto* checkingRow = new QHBoxLayout(m_checking);
    checkingRow->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new BusySpinner(BusySpinner::Size::Small, m_checking);
    spinner->setObjectName(QStringLiteral("checkingSpinner"));
    checkingRow->addWidget(spinner);
    checkingRow->addWidget(new QLabel(tr("Checking…"), m_checking));
    checkingRow->addStretch();
    content->addWidget(m_checking);

    m_refusal = new SymbolTextRow(QStringLiteral("info.circle"), QString(), 12, false, box);
    content->addWidget(m_refusal);
    m_lock = new SymbolTextRow(QStringLiteral("lock"), QString(), 12, false, box);
    content->addWidget(m_lock);
    m_statusText = new TokenLabel(QString(), Theme::label(), Typography::systemFont(12), box);
    m_statusText->setWrapped();
    content->addWidget(m_statusText);

    m_choice = new QWidget(box);
    auto* choice = new QFormLayout(m_choice);
    choice->setContentsMargins(0, 0, 0, 0);
    auto* radios = new QWidget(m_choice);
    auto* radioColumn = new QVBoxLayout(radios);
    radioColumn->setContentsMargins(0, 0, 0, 0);
    m_move = new QRadioButton(moveTitle, radios);
    m_delete = new QRadioButton(deleteTitle, radios);
    auto* group = new QButtonGroup(this);
    group->addButton(m_move);
    group->addButton(m_delete);
    m_move->setChecked(true);
    radioColumn->addWidget(m_move);
    radioColumn->addWidget(m_delete);
    choice->addRow(tr("Those events should be"), radios);
    m_targets = new NamePicker(m_choice);
    m_targets->setAccessibleName(targetLabel);
    choice->addRow(targetLabel, m_targets);
    m_targetRow = m_targets;
    m_warning = new SymbolTextRow(QStringLiteral("exclamationmark.triangle"), QString(), 11, true, m_choice);
    choice->addRow(m_warning);
    content->addWidget(m_choice);

    m_error = new InlineFailure(box);
    content->addWidget(m_error);
    column->addWidget(form->scrolling(this), 1);
    column->addWidget(new SeparatorLine(Qt::Horizontal, this));

    QHBoxLayout* buttons = sheetButtonRow();
    buttons->addStretch();
    m_cancelButton = SheetParts::button(tr("Cancel"), QStringLiteral("xmark"), this);
    m_deleteButton = new DestructiveButton(QStringLiteral("trash"), tr("Delete"), this);
    m_deleteButton->setAutoDefault(false);
    m_deleteButton->setEnabled(false);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_deleteButton);
    column->addLayout(buttons);

    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteRequested(); });
    connect(
        m_move, &QRadioButton::toggled, this, [this](bool on) { strategyPicked(on ? kMoveChoice : kDeleteChoice); });
    connect(m_targets, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_targets->itemData(index);
        targetPicked(data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt);
    });
}

SymbolTextRow* DeleteFlowSheet::refusal() const
{
    return m_lock->isVisibleTo(this) ? m_lock : m_refusal;
}

void DeleteFlowSheet::render(const View& view)
{
    m_checking->setVisible(view.checking);
    const bool locked = view.refusal && view.refusal->first == QLatin1String("lock");
    m_refusal->setVisible(view.refusal && !locked);
    m_lock->setVisible(locked);
    (locked ? m_lock : m_refusal)->setText(view.refusal ? view.refusal->second : QString());
    m_statusText->setVisible(view.status.has_value());
    m_statusText->setText(view.status.value_or(QString()));
    m_choice->setVisible(view.choice);
    {
        const QSignalBlocker block(m_move);
        m_move->setChecked(view.moving);
        m_delete->setChecked(!view.moving);
    }
    m_targetRow->setVisible(view.moving);
    if (auto* form = qobject_cast<QFormLayout*>(m_choice->layout())) {
        if (QWidget* label = form->labelForField(m_targets))
            label->setVisible(view.moving);
    }
    m_warning->setVisible(!view.moving);
    m_warning->setText(view.warning);
    m_error->setText(view.error.value_or(QString()));
    m_deleteButton->setEnabled(view.canDelete);
}

void DeleteFlowSheet::setTargets(
    const QList<std::tuple<QString, QString, QIcon>>& targets, const std::optional<QString>& current)
{
    const QSignalBlocker block(m_targets);
    m_targets->clear();
    // Names of other members' accounts and tags: each character kept to its first units.
    for (const auto& [title, id, icon] : targets)
        m_targets->addItem(icon, TextRules::shownCharacters(title), id);
    m_targets->setCurrentIndex(current ? m_targets->findData(*current) : -1);
}

// ---- Accounts

AccountDeleteFlow::AccountDeleteFlow(TransactionAccountDTO account, Session* session, QWidget* parent)
    : DeleteFlowSheet(tr("Delete account"), tr("Moved to another account"), tr("Deleted with the account"),
        tr("Move to"), QSize(420, 300), parent)
    , m_model(new AccountDeleteModel(std::move(account), session, this))
{
    connect(m_model, &AccountDeleteModel::changed, this, &AccountDeleteFlow::sync);
    connect(m_model, &AccountDeleteModel::finished, this, [this] { QDialog::done(QDialog::Accepted); });
    sync();
    m_model->checkDelete();
}

void AccountDeleteFlow::sync()
{
    using S = AccountDeleteModel::Status;
    const auto& pre = m_model->preCheck();
    const QString name = TextRules::isolated(m_model->account().name);
    View view;
    view.checking = m_model->status() == S::Checking;
    switch (m_model->status()) {
    case S::Checking:
        break;
    case S::LastActive:
        view.refusal = { QStringLiteral("info.circle"),
            tr("“%1” is the only active account in this group, and a group always keeps at least one. Add another "
               "account first — then you can delete this one.")
                .arg(name) };
        break;
    case S::RequiresAdmin:
        view.refusal = { QStringLiteral("lock"),
            tr("This account holds other members' events — only a group admin can delete it.") };
        break;
    case S::HasEvents: {
        const QString others = pre->foreignEventCount > 0
            ? QStringLiteral(" (") + QString::number(pre->foreignEventCount) + QStringLiteral(" by other members)")
            : QString();
        view.status = tr("“%1” holds %2 events%3.").arg(name, QString::number(pre->eventCount), others);
        view.choice = true;
        break;
    }
    case S::NoEvents:
        view.status = tr("“%1” holds no events and can be deleted safely.").arg(name);
        break;
    }
    view.moving = m_model->strategy() == QLatin1String("move");
    view.warning = tr("%1 events will be permanently deleted.").arg(pre ? pre->eventCount : 0);
    view.canDelete = m_model->canDelete() && !m_model->isWorking();
    view.error = m_model->error();
    QList<std::tuple<QString, QString, QIcon>> targets;
    for (const auto& a : m_model->moveTargets())
        targets.append({ a.name, a.id, QIcon() });
    setTargets(targets, m_model->moveTargetID());
    render(view);
}

void AccountDeleteFlow::strategyPicked(const QString& strategy)
{
    m_model->setStrategy(strategy);
}

void AccountDeleteFlow::targetPicked(const std::optional<QString>& id)
{
    m_model->setMoveTargetID(id);
}

void AccountDeleteFlow::deleteRequested()
{
    m_model->performDelete();
}

// ---- Tags

TagDeleteFlow::TagDeleteFlow(TagDTO tag, Session* session, QWidget* parent)
    : DeleteFlowSheet(tr("Delete tag"), tr("Re-tagged with another tag"), tr("Deleted with the tag"), tr("Re-tag with"),
        QSize(420, 280), parent)
    , m_model(new TagDeleteModel(std::move(tag), session, this))
{
    connect(m_model, &TagDeleteModel::changed, this, &TagDeleteFlow::sync);
    connect(m_model, &TagDeleteModel::finished, this, [this] { QDialog::done(QDialog::Accepted); });
    sync();
    m_model->checkDelete();
}

void TagDeleteFlow::sync()
{
    using S = TagDeleteModel::Status;
    const auto& pre = m_model->preCheck();
    const QString name = TextRules::isolated(m_model->tag().name);
    View view;
    view.checking = m_model->status() == S::Checking;
    if (m_model->status() == S::HasOrphans) {
        view.status = tr("%1 events carry only “%2”.").arg(QString::number(pre->orphanedEventCount), name);
        view.choice = true;
    } else if (m_model->status() == S::Safe) {
        view.status = tr("“%1” can be deleted safely — no event depends on it alone.").arg(name);
    }
    view.moving = m_model->strategy() == QLatin1String("move");
    view.warning = tr("%1 events will be permanently deleted.").arg(pre ? pre->orphanedEventCount : 0);
    view.canDelete = m_model->canDelete() && !m_model->isWorking();
    view.error = m_model->error();
    QList<std::tuple<QString, QString, QIcon>> targets;
    for (const auto& t : m_model->moveTargets()) {
        const auto label = TagView::menuLabel(t.name, t.id);
        targets.append({ label.title, t.id, label.icon });
    }
    setTargets(targets, m_model->moveTargetID());
    render(view);
}

void TagDeleteFlow::strategyPicked(const QString& strategy)
{
    m_model->setStrategy(strategy);
}

void TagDeleteFlow::targetPicked(const std::optional<QString>& id)
{
    m_model->setMoveTargetID(id);
}

void TagDeleteFlow::deleteRequested()
{
    m_model->performDelete();
}

} // namespace pennafor
