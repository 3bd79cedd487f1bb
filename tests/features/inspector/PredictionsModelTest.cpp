/*
 * Drives PredictionsModel with replies that the test releases by index, in the order it chooses.
 * This makes it possible to check that nothing is asked while the preference is off, that late
 * answers lose to newer requests, and that a change of group drops the old cards. Each reply is
 * recorded with the group id it was asked for.
 */
#include "features/Events/PredictionsModel.h"

#include "support/FeatureEnv.h"
#include "support/PendingReplies.h"

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

TodayPredictionsResponseDTO answer(const QString& subject)
{
    TodayPredictionsResponseDTO r;
    r.eligibility.eligible = true;
    r.eligibility.totalEvents = 90;
    PredictionDTO p;
    p.subject = subject;
    r.predictions = { p };
    return r;
}

struct Fixture {
    FeatureEnv env;
    PendingReplies<TodayPredictionsResponseDTO> replies;
    std::unique_ptr<PredictionsModel> model;

    Fixture()
    {
        env.service.routes.insert("PUT /users/u1/preferences", json(200, ""));
        model = std::make_unique<PredictionsModel>(env.session(), replies.fetch());
        model->sync();
    }
    // Gives an empty string both when there is no response and when it holds no predictions.
    QString shown() const
    {
        const auto& r = model->response();
        return r && !r->predictions.isEmpty() ? r->predictions.first().subject : QString();
    }
};

} // namespace

TEST(PredictionsModel, NothingIsAskedUntilTurnedOn)
{
    Fixture f;
    EXPECT_EQ(f.model->face(), PredictionsModel::Face::Disabled);
    EXPECT_EQ(f.replies.count(), 0u);
    f.model->enable();
    // Enabling may ask more than once, so the tests here don't rely on an exact count and take
    // count() - 1 as the latest request.
    EXPECT_GE(f.replies.count(), 1u);
    EXPECT_EQ(f.replies.path(0), "g1");
    EXPECT_EQ(f.model->face(), PredictionsModel::Face::Analyzing);
}

TEST(PredictionsModel, AnOvertakenAnswerOrFailureIsDropped)
{
    Fixture f;
    f.model->enable();
    const std::size_t first = f.replies.count() - 1;
    f.model->load();
    const std::size_t second = f.replies.count() - 1;
    // The older request is answered first; its answer must neither show nor end the loading state,
    // which belongs to the second.
    f.replies.answer(first, answer("Old"));
    EXPECT_EQ(f.shown(), "");
    EXPECT_TRUE(f.model->loading());
    f.replies.answer(second, answer("New"));
    EXPECT_EQ(f.shown(), "New");
    EXPECT_FALSE(f.model->loading());

    f.model->load();
    const std::size_t third = f.replies.count() - 1;
    f.model->load();
    // The same rule for failures: the third request was overtaken by a fourth that is still open,
    // so no error appears.
    f.replies.fail(third);
    EXPECT_FALSE(f.model->loadError());
    EXPECT_TRUE(f.model->loading());
    EXPECT_EQ(f.shown(), "New"); // the cards stay during a reload
}

TEST(PredictionsModel, AGroupSwitchClearsThePreviousGroupsCards)
{
    Fixture f;
    f.model->enable();
    // Every open request is answered alike, so it doesn't matter which of them the model counts as
    // current.
    for (std::size_t i = 0; i < f.replies.count(); ++i)
        f.replies.answer(i, answer("Home rent"));
    ASSERT_EQ(f.shown(), "Home rent");
    f.env.session().setActiveGroupID(QStringLiteral("g2"));
    // The cards go as soon as the group changes, before the answer for "g2" comes in.
    EXPECT_EQ(f.shown(), "");
    EXPECT_EQ(f.replies.path(f.replies.count() - 1), "g2");
    f.replies.answer(f.replies.count() - 1, answer("Trip fuel"));
    EXPECT_EQ(f.shown(), "Trip fuel");
}
