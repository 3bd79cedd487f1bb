#pragma once

#include "core/models/JsonFields.h"

namespace pennafor {

// What the service read from a receipt as a whole. Every part is read
// leniently with nothing required; most carry the service's confidence label
// and a review flag next to the value.

/// A text as read, e.g. the merchant's name.
struct ReceiptTextFieldDTO {
    QString value;
    QString confidence;
    bool needsReview = false;

    static ReceiptTextFieldDTO fromJson(const Json& json);
};

/// The purchase day.
struct ReceiptDateFieldDTO {
    std::optional<QString> value; ///< "yyyy-MM-dd"
    QString confidence;
    bool needsReview = false;
    std::optional<QString> note;

    static ReceiptDateFieldDTO fromJson(const Json& json);
};

/// An amount as settled on and as printed; also the amount of each event
/// candidate. "printed" has three states: not given, given as null (no
/// amount), given with a number.
struct ReceiptAmountFieldDTO {
    std::optional<double> value;
    std::optional<std::optional<double>> printed;
    std::optional<bool> printedNeedsReview;
    QString confidence;
    bool needsReview = false;
    std::optional<QString> note;

    /// The amount to show, check and take: the printed one whenever it was
    /// given (a null then means no amount), else `value`.
    std::optional<double> amount() const { return printed ? *printed : value; }
    /// Whether the amount is marked for checking: the printed flag when
    /// present, else the general one.
    bool marksForReview() const { return printedNeedsReview.value_or(needsReview); }

    static ReceiptAmountFieldDTO fromJson(const Json& json);
};

/// The receipt's currency as read.
struct ReceiptCurrencyDTO {
    QString code; ///< expected as a three-letter code, taken as it comes
    QString confidence;
    bool needsReview = false;
    QString evidence;

    /// The code a review takes: trimmed and upper-cased, kept only with three
    /// characters and, when `knownCodes` is not empty, only when it is one of them.
    std::optional<QString> reviewCode(const QStringList& knownCodes = {}) const;

    static ReceiptCurrencyDTO fromJson(const Json& json);
};

/// How the receipt says it was paid.
struct ReceiptPaymentDTO {
    QString method;
    QString cardLast4; ///< card digits: shown to the user only, never logged

    static ReceiptPaymentDTO fromJson(const Json& json);
};

/// An account to create when none of the group's fits.
struct ReceiptAccountProposalDTO {
    QString name;
    QString currencyCode;

    static ReceiptAccountProposalDTO fromJson(const Json& json);
};

/// The group's account the purchase belongs to, or one to create.
struct ReceiptAccountDTO {
    std::optional<QString> accountId;
    std::optional<ReceiptAccountProposalDTO> proposal;
    QString confidence;
    bool needsReview = false;
    QString reason;

    static ReceiptAccountDTO fromJson(const Json& json);
};

/// Where the shop is.
struct ReceiptLocationDTO {
    double latitude = 0;
    double longitude = 0;
    QString address;
    QString attribution;

    static ReceiptLocationDTO fromJson(const Json& json);
};

/// A discount printed on the receipt as a whole.
struct ReceiptDiscountDTO {
    std::optional<double> amount;
    std::optional<double> percent;

    static ReceiptDiscountDTO fromJson(const Json& json);
};

/// The receipt's header. A failing part fails the header, except the location
/// and the discount, which are left absent when malformed.
struct ReceiptHeaderDTO {
    std::optional<ReceiptTextFieldDTO> merchant;
    std::optional<ReceiptDateFieldDTO> date;
    std::optional<ReceiptCurrencyDTO> currency;
    std::optional<ReceiptAmountFieldDTO> total;
    std::optional<ReceiptPaymentDTO> payment;
    std::optional<ReceiptAccountDTO> account;
    std::optional<ReceiptLocationDTO> location;
    std::optional<ReceiptDiscountDTO> discount;

    static ReceiptHeaderDTO fromJson(const Json& json);
};

} // namespace pennafor
