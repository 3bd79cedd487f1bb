#include "features/Inventory/AccountEditor.h"

#include "core/session/Session.h"
#include "design/keyboard/BusyHolder.h"
#include "design/kit/DiscardGuard.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Inventory/SheetParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennafor {

AccountEditor::AccountEditor(Target target, Session* session, std::optional<QString> initialCurrencyID,
    std::function<void(const QString&)> onSaved, QWidget* parent)
    : QDialog(parent)
    , m_model(
          new AccountEditorModel(std::move(target), session, std::move(initialCurrencyID), std::move(onSaved), this))
{
    const bool create = m_model->target().isCreate();
    const auto body = SheetParts::beginEditor(
        this, create ? tr("New Account") : tr("Edit Account"), QSize(400, create ? 260 : 360));
    auto* formBox = body.formBox;
    auto* form = body.form;

    m_name = new QLineEdit(m_model->name(), formBox);
    form->addRow(tr("Name"), m_name);
    m_description = new QLineEdit(m_model->description(), formBox);
    m_description->setPlaceholderText(tr("Optional"));
    form->addRow(tr("Description"), m_description);
    m_currency = new QComboBox(formBox);
    if (m_model->offersNoCurrency())
        m_currency->addItem(tr("None"), QVariant());
    if (session) {
        for (const auto& c : session->currencies())
            m_currency->addItem(tr("%1 — %2").arg(c.code, c.description), c.id);
    }
    // No currency yet: nothing is picked (or "None" for an account without one).
    const int current
        = m_model->currencyID() ? m_currency->findData(*m_model->currencyID()) : (m_model->offersNoCurrency() ? 0 : -1);
    m_currency->setCurrentIndex(current);
    form->addRow(tr("Currency"), m_currency);

    if (!create) {
        m_archived = new QCheckBox(tr("Archived"), formBox);
        m_archived->setChecked(m_model->archived());
        m_archived->setEnabled(!m_model->archiveLocked());
        m_archiveNote = new TokenLabel(
            m_model->archiveExplanation(), Theme::secondaryLabel(), Typography::systemFont(11), formBox);
        m_archiveNote->setWrapped();
        auto* archiveBox = new QWidget(formBox);
        auto* archiveColumn = new QVBoxLayout(archiveBox);
        archiveColumn->setContentsMargins(0, 0, 0, 0);
        archiveColumn->setSpacing(3);
        archiveColumn->addWidget(m_archived);
        archiveColumn->addWidget(m_archiveNote);
        form->addRow(QString(), archiveBox);
        connect(m_archived, &QCheckBox::toggled, m_model, &AccountEditorModel::setArchived);
    }
    QPointer<AccountEditorModel> model = m_model;
    const auto footer = SheetParts::addEditorFooter(
        this, body, create, tr("Saving the account…"), [model] { return model && model->hasChanges(); });
    m_error = footer.error;
    m_busy = footer.busy;
    m_cancel = footer.cancel;
    m_save = footer.save;

    connect(m_name, &QLineEdit::textEdited, m_model, &AccountEditorModel::setName);
    connect(m_description, &QLineEdit::textEdited, m_model, &AccountEditorModel::setDescription);
    connect(m_currency, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QVariant data = m_currency->itemData(index);
        m_model->setCurrencyID(data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt);
    });
    connect(m_save, &QPushButton::clicked, this, [this] { m_model->save(); });
    connect(m_model, &AccountEditorModel::changed, this, &AccountEditor::sync);
    connect(m_model, &AccountEditorModel::finished, this, [this] { QDialog::done(QDialog::Accepted); });
    sync();
}

void AccountEditor::sync()
{
    m_error->setText(m_model->error().value_or(QString()));
    m_busy->enable(m_save, m_model->canSave(), m_model->isSaving());
}

} // namespace pennafor
