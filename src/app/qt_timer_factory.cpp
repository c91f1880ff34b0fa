/*
 * Adapts QTimer to the one-shot timer interface; each makeTimer call gives a new, independent,
 * single-shot timer with millisecond precision.
 */
#include "app/qt_timer_factory.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace vekta {
namespace {

class QtOneShotTimer : public OneShotTimer {
  public:
    QtOneShotTimer() {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
    }
    void onTimeout(std::function<void()> timeout) override {
        // Drops the earlier callback, so a second onTimeout replaces it rather than adding a
        // second call per timeout.
        QObject::disconnect(&timer_, &QTimer::timeout, nullptr, nullptr);
        QObject::connect(&timer_, &QTimer::timeout, std::move(timeout));
    }
    void start(std::int64_t ms) override {
        // QTimer takes int milliseconds: a negative delay becomes 0 and fires at once, and 3e9 ms
        // is clamped to INT_MAX.
        timer_.start(int(std::clamp<std::int64_t>(ms, 0, std::numeric_limits<int>::max())));
    }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

  private:
    QTimer timer_;
};

} // namespace

std::unique_ptr<OneShotTimer> QtTimerFactory::makeTimer() {
    return std::make_unique<QtOneShotTimer>();
}

} // namespace vekta
