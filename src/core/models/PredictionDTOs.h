#pragma once

#include "core/models/JsonFields.h"

namespace pennafor {

/// How a predicted event recurs. Read from a number or a text (see PredictionDTO).
enum class PredictionPattern { Monthly, Weekly, Daily, Other };

/// Whether predictions can be made for a group. Lenient reading; no key is required.
struct EligibilityResultDTO {
    bool eligible = false;
    std::optional<QString> reason; ///< "needs_events" when there is not enough history yet
    qint64 totalEvents = 0;

    static EligibilityResultDTO fromJson(const Json& json);
};

/// One event the group is likely to see today. Lenient reading; no key is required.
struct PredictionDTO {
    QString subject;
    double expectedAmount = 0;
    PredictionPattern patternType = PredictionPattern::Other; ///< never fails the record
    double confidence = 0;
    std::optional<QString> accountId;
    std::optional<QString> currencyCode;
    std::optional<QString> sampleEventId;

    /// The sample event's id when there is one (even an empty one), else the subject.
    QString identity() const { return sampleEventId.value_or(subject); }

    static PredictionDTO fromJson(const Json& json);
};

/// Today's predictions for a group. Lenient reading; "eligibility" is required.
struct TodayPredictionsResponseDTO {
    EligibilityResultDTO eligibility;
    QList<PredictionDTO> predictions;

    static TodayPredictionsResponseDTO fromJson(const Json& json);
};

} // namespace pennafor
