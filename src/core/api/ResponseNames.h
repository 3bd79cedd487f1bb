#pragma once

// The name a typed request logs when its reply does not read: the record's
// name, "Array<Record>" for a list, "Int" for an integer, "String" for a new
// identifier. Each response record is named once here (or, for a record of a
// feature's own, beside that feature with PENNAFOR_RESPONSE_NAME).

#include "core/models/JsonFields.h"

#include <QList>
#include <QString>

namespace pennafor {

template <class R>
struct ResponseName; // specialise with `static QString name()`

template <class T>
struct ResponseName<QList<T>> {
    static QString name() { return QStringLiteral("Array<") + ResponseName<T>::name() + QLatin1Char('>'); }
};

template <>
struct ResponseName<qint64> {
    static QString name() { return QStringLiteral("Int"); }
};

template <>
struct ResponseName<QString> {
    static QString name() { return QStringLiteral("String"); }
};

/// Any JSON value, read as it is.
template <>
struct ResponseName<Json> {
    static QString name() { return QStringLiteral("JSON"); }
};

template <class Item>
struct PageDTO;

template <class Item>
struct ResponseName<PageDTO<Item>> {
    static QString name() { return QStringLiteral("PageDTO<") + ResponseName<Item>::name() + QLatin1Char('>'); }
};

} // namespace pennafor

/// Names a response record; use at global scope. The record need not be
/// declared yet.
#define PENNAFOR_RESPONSE_NAME(Type)                                                                                   \
    namespace pennafor {                                                                                               \
    struct Type;                                                                                                       \
    template <>                                                                                                        \
    struct ResponseName<Type> {                                                                                        \
        static QString name() { return QStringLiteral(#Type); }                                                        \
    };                                                                                                                 \
    }

PENNAFOR_RESPONSE_NAME(UserDTO)
PENNAFOR_RESPONSE_NAME(GroupDTO)
PENNAFOR_RESPONSE_NAME(GroupUserDTO)
PENNAFOR_RESPONSE_NAME(TagDTO)
PENNAFOR_RESPONSE_NAME(TransactionAccountDTO)
PENNAFOR_RESPONSE_NAME(CurrencyDTO)
PENNAFOR_RESPONSE_NAME(EventDTO)
PENNAFOR_RESPONSE_NAME(AttachmentDTO)
PENNAFOR_RESPONSE_NAME(TransactionFullDTO)
PENNAFOR_RESPONSE_NAME(SubjectSuggestionDTO)
PENNAFOR_RESPONSE_NAME(TagFlavourDTO)
PENNAFOR_RESPONSE_NAME(TodayPredictionsResponseDTO)
PENNAFOR_RESPONSE_NAME(DeleteTagPreCheckResponse)
PENNAFOR_RESPONSE_NAME(DeleteAccountPreCheckResponse)
PENNAFOR_RESPONSE_NAME(LimitDTO)
PENNAFOR_RESPONSE_NAME(DashboardDTO)
PENNAFOR_RESPONSE_NAME(InfoReportDTO)
PENNAFOR_RESPONSE_NAME(CalendarDTO)
PENNAFOR_RESPONSE_NAME(OverviewReportDTO)
PENNAFOR_RESPONSE_NAME(FlowReportDTO)
PENNAFOR_RESPONSE_NAME(PartnersReportDTO)
PENNAFOR_RESPONSE_NAME(PatternsReportDTO)
PENNAFOR_RESPONSE_NAME(IncomeReportDTO)
PENNAFOR_RESPONSE_NAME(CurrencyTotalsReportDTO)
PENNAFOR_RESPONSE_NAME(TagsReportDTO)
PENNAFOR_RESPONSE_NAME(EventGroupsPageDTO)
PENNAFOR_RESPONSE_NAME(TagTransactionItem)
PENNAFOR_RESPONSE_NAME(ExportableGroupDTO)
PENNAFOR_RESPONSE_NAME(NotificationCountDTO)
PENNAFOR_RESPONSE_NAME(NotificationDTO)
PENNAFOR_RESPONSE_NAME(InvitationDTO)
PENNAFOR_RESPONSE_NAME(UserPreferencesDTO)
PENNAFOR_RESPONSE_NAME(CurrencyRatesResponseDTO)
PENNAFOR_RESPONSE_NAME(InitialSetupProgressDTO)
PENNAFOR_RESPONSE_NAME(TermsAcceptanceDTO)
PENNAFOR_RESPONSE_NAME(HintsResponseDTO)
PENNAFOR_RESPONSE_NAME(ReceiptScanAvailabilityDTO)
PENNAFOR_RESPONSE_NAME(ReceiptScanResultDTO)
PENNAFOR_RESPONSE_NAME(ReceiptScanCommitResultDTO)
PENNAFOR_RESPONSE_NAME(ReceiptScanBatchDTO)
PENNAFOR_RESPONSE_NAME(ReceiptScanBatchUpdateResultDTO)
PENNAFOR_RESPONSE_NAME(ReceiptScanBatchDeleteResultDTO)
PENNAFOR_RESPONSE_NAME(TransferCreatedDTO)
