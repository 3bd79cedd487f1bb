#pragma once

#include "core/models/receipts/ReceiptBatchDTO.h"
#include "core/receipts/CurrencyLookup.h"
#include "core/receipts/ReceiptDraft.h"
#include "design/kit/DayEdit.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QSet>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace pennafor {

class CurrencyPickerButton;
class ShownTextComboBox;
class GroupedForm;
class GroupedSection;
class Session;
class SymbolLabel;
class TagField;
class TokenLabel;
class ReceiptEventSection;
class ScrollMotion;

/// The receipt's currency against the account's.
struct DraftConversion {
    bool needed = false;
    std::optional<QString> receiptCurrency;
    std::optional<QString> accountCurrency;
};

/// The form in which a member checks and corrects a receipt draft before it is
/// saved: the receipt-wide fields, then one section per event. It holds no copy
/// of the draft: every control reads it through `get` and writes each change
/// back through `set` at once; the host calls `refresh()` after a change.
class ReceiptReviewForm : public QScrollArea {
    Q_OBJECT
public:
    struct Binding {
        std::function<ReceiptDraft()> get;
        std::function<void(const ReceiptDraft&)> set;
    };
    struct Inputs {
        bool batchMode = false;
        std::optional<GeoPointDTO> batchLocation;
        std::optional<QString> readCurrency;
    };

    ReceiptReviewForm(Session& session, Binding draft, Inputs inputs, QWidget* parent = nullptr);

    /// Redraws every row from the draft and the session.
    void refresh();
    /// Problem markers show from here on.
    void setAttempted(bool attempted);
    /// Brings the event's section to the top with the default animation;
    /// unknown ids do nothing.
    void scrollToEvent(const QString& eventID);
    /// The scroll to an event's section.
    ScrollMotion* scrollMotion() const { return m_scrollMotion; }
    /// The field at fault after a refused save: in the section of `eventID`
    /// when a save points at an event, else in the receipt's header (account,
    /// currency, amount charged, in that order); null when none shows a problem.
    QWidget* faultyField(const std::optional<QString>& eventID) const;
    /// Gives the keyboard to the field at fault, which describes its problem.
    /// The view stays where the save put it on the event's section; for a
    /// problem in the header, it moves as little as shows the field.
    void focusProblem(const std::optional<QString>& eventID);

    // Values the rows are drawn from, as the form computes them now.
    SessionCurrencies lookup() const;
    DraftConversion conversion() const;
    QString moneyCode() const;
    QString money(const std::optional<double>& value) const;
    std::optional<QString> blockedNote() const;
    bool offersHidden(const QString& eventID) const;
    QString checkText(const DraftTotalCheck& check) const;
    QString receiptDiscountText(double percent) const;
    QStringList likelyCurrencies() const;
    QList<TagDTO> tagItems() const;
    /// The create action of every tag field: a draft-only tag, or none with a
    /// message under the field of `scope` ("all" or an event id).
    std::optional<QString> quickAddTag(const QString& name, TagKind kind, const QString& scope);
    QString tagError(const QString& scope) const { return m_tagErrors.value(scope); }

    bool detailsOpen(const QString& eventID) const { return m_detailsOpen.contains(eventID); }
    void setDetailsOpen(const QString& eventID, bool open);

    ReceiptDraft draft() const { return m_binding.get(); }
    void writeDraft(const ReceiptDraft& draft) { m_binding.set(draft); }
    Session& session() const { return m_session; }
    bool isAttempted() const { return m_attempted; }
    bool isBatchMode() const { return m_inputs.batchMode; }
    ReceiptEventSection* eventSection(int index) const { return m_sections.value(index); }
    int eventSectionCount() const { return int(m_sections.size()); }

    static constexpr int kTagNameLimit = 80;

Q_SIGNALS:
    void newAccountRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// Scrolls at once, as little as shows `field` whole.
    void bringIntoSight(QWidget* field);
    void buildHeader();
    void syncHeader(const ReceiptDraft& d);
    void syncEvents(const ReceiptDraft& d);
    void fillAccounts(const ReceiptDraft& d);

    Session& m_session;
    Binding m_binding;
    Inputs m_inputs;
    bool m_attempted = false;
    bool m_syncing = false;
    QSet<QString> m_detailsOpen;
    std::optional<QSet<QString>> m_hiddenAtOpen;
    QHash<QString, QString> m_tagErrors;

    GroupedForm* m_page = nullptr;
    ScrollMotion* m_scrollMotion = nullptr;
    GroupedSection* m_blockedSection = nullptr;
    SymbolLabel* m_blocked = nullptr;
    GroupedSection* m_header = nullptr;
    ShownTextComboBox* m_account = nullptr;
    QStringList m_accountChoices;
    TokenLabel* m_mixedAccounts = nullptr;
    TokenLabel* m_accountMissing = nullptr;
    QWidget* m_currencyRow = nullptr;
    CurrencyPickerButton* m_currency = nullptr;
    QStringList m_likely;
    TokenLabel* m_currencyMissing = nullptr;
    QWidget* m_chargedRow = nullptr;
    TokenLabel* m_chargedTitle = nullptr;
    QLineEdit* m_charged = nullptr;
    TokenLabel* m_chargedCode = nullptr;
    TokenLabel* m_chargedNote = nullptr;
    SymbolLabel* m_total = nullptr;
    SymbolLabel* m_discount = nullptr;
    DayEdit* m_dateAll = nullptr;
    SymbolLabel* m_dateCheck = nullptr;
    QCheckBox* m_hideAll = nullptr;
    QWidget* m_tagsAll = nullptr;
    TagField* m_tagsAllField = nullptr;
    SymbolLabel* m_tagsAllError = nullptr;
    GroupedSection* m_emptySection = nullptr;
    TokenLabel* m_empty = nullptr;
    QWidget* m_eventsHost = nullptr;
    QVBoxLayout* m_eventsColumn = nullptr;
    QList<ReceiptEventSection*> m_sections;
    QStringList m_sectionIDs;
};

} // namespace pennafor
