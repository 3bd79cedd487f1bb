#pragma once

#include "core/models/JsonFields.h"

namespace pennafor {

/// Body of a new transfer: two linked events, a debit leg on the source
/// account and a credit leg on the destination. Written only.
struct CreateTransferRequest {
    QString id; ///< new lower-case UUID chosen by the client
    QString groupId;
    QString sourceAccountId;
    QString destinationAccountId;
    double amount = 0; ///< taken from the source account, in its currency
    std::optional<double> destinationAmount; ///< only when the two currencies differ
    QString forDate; ///< "yyyy-MM-dd"
    QString notes;
    bool isHidden = false;
    QStringList tags;

    Json toJson() const;
};

/// Body of a transfer change: the same keys as a new transfer, found by its debit leg. Written only.
struct UpdateTransferRequest {
    QString debitId;
    QString groupId;
    QString sourceAccountId;
    QString destinationAccountId;
    double amount = 0;
    std::optional<double> destinationAmount;
    QString forDate;
    QString notes;
    bool isHidden = false;
    QStringList tags;

    Json toJson() const;
};

/// Reply to a new transfer: the ids of its two legs. Strict reading.
struct TransferCreatedDTO {
    QString debitId;
    QString creditId;

    static TransferCreatedDTO fromJson(const Json& json);
};

} // namespace pennafor
