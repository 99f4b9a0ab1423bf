#pragma once
// The relay's queue of phone jobs as a station meets it, served by a FakeRelay: every poll hands
// out, in order, each job that has no report yet (those handed out before included), and a report
// is taken once per job (a second one is refused and counted). The relay can be down (every route
// a dropped connection), or have its reports fail with a fault of its own (status 503) while polls
// still work.
#include "tests/support/fake_relay.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace orvanta::testing {

class QueueRelay {
public:
    explicit QueueRelay(FakeRelay& fake)
    {
        auto down_or = [this](auto answer) {
            return [this, answer](const RelayRequest& request) {
                std::lock_guard lock(mutex_);
                if (down_) return RelayReply::close();
                return answer(request);
            };
        };
        fake.on(QStringLiteral("station.hello"), down_or([](const RelayRequest&) {
            return RelayReply::json({ { "ok", true }, { "paired", true }, { "account_name", "מעדניה" } });
        }));
        fake.on(QStringLiteral("station.poll"), down_or([this](const RelayRequest&) {
            Json out = Json::array();
            for (const Json& job : jobs_)
                if (!taken_.contains(job["id"].dump())) out.push_back(job);
            handed_out_.push_back(out.size());
            return RelayReply::json({ { "ok", true }, { "jobs", out } });
        }));
        fake.on(QStringLiteral("station.report"), down_or([this](const RelayRequest& request) {
            if (reports_fail_) return RelayReply::raw(503, R"({"error": "עומס"})");
            const Json body = request.json();
            const std::string id = body["job_id"].dump();
            if (!taken_.insert(id).second) {
                ++second_reports_;
                return RelayReply::json({ { "ok", false }, { "error", "כבר דווח" } });
            }
            statuses_[id] = body["status"].get<std::string>();
            if (down_after_ > 0 && --down_after_ == 0) down_ = true;
            return RelayReply::json({ { "ok", true } });
        }));
    }

    void add_jobs(const Json& jobs)
    {
        std::lock_guard lock(mutex_);
        for (const Json& job : jobs)
            jobs_.push_back(job);
    }
    void set_down(bool down)
    {
        std::lock_guard lock(mutex_);
        down_ = down;
    }
    // The relay goes down right after it has taken this many more reports.
    void go_down_after_reports(int taken)
    {
        std::lock_guard lock(mutex_);
        down_after_ = taken;
    }
    void fail_reports(bool fail)
    {
        std::lock_guard lock(mutex_);
        reports_fail_ = fail;
    }

    // The status ("printed" or "failed") of each job's one taken report, by the id's JSON text.
    std::map<std::string, std::string> statuses() const
    {
        std::lock_guard lock(mutex_);
        return statuses_;
    }
    int second_reports() const
    {
        std::lock_guard lock(mutex_);
        return second_reports_;
    }
    // How many jobs each poll answered so far handed out.
    std::vector<size_t> handed_out() const
    {
        std::lock_guard lock(mutex_);
        return handed_out_;
    }
    // Jobs handed out and not reported yet.
    size_t waiting() const
    {
        std::lock_guard lock(mutex_);
        return jobs_.size() - taken_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Json> jobs_;
    std::set<std::string> taken_;
    std::map<std::string, std::string> statuses_;
    int second_reports_ = 0;
    std::vector<size_t> handed_out_;
    int down_after_ = 0;
    bool down_ = false;
    bool reports_fail_ = false;
};

} // namespace orvanta::testing
