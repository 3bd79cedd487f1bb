#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace pennafor {

/// Runs a reload so that a burst of requests for it costs at most two runs:
/// while one run goes on, every further request waits for a single next run,
/// shared by all of them. Each request resumes once a run that began after it
/// was made has ended, so what it reads then is at least as new as its call.
///
/// The owner keeps it as a member; once the owner is gone no further run
/// begins, and every request still waiting resumes when the current run ends.
class MergedLoad {
public:
    using Load = std::function<QCoro::Task<>()>;

    explicit MergedLoad(Load load);
    ~MergedLoad();
    MergedLoad(const MergedLoad&) = delete;
    MergedLoad& operator=(const MergedLoad&) = delete;

    /// Starts a run, or joins the one waiting behind the current run.
    QCoro::Task<> request();

private:
    class Run;
    struct State;
    static QCoro::Task<> drive(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

} // namespace pennafor
