#include "server/runtime/RuntimeState.h"

#include "server/console/IBaseData.h"

#include <QObject>

namespace {

std::unique_ptr<RuntimeState> &slot()
{
    static std::unique_ptr<RuntimeState> state;
    return state;
}

} // namespace

RuntimeState &RuntimeState::instance()
{
    std::unique_ptr<RuntimeState> &s = slot();
    if (!s)
        s.reset(new RuntimeState);
    return *s;
}

void RuntimeState::reset()
{
    slot().reset(new RuntimeState);
}
