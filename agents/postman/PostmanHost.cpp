#include "agents/postman/PostmanHost.h"

namespace {
thread_local bool hostedThread = false;
}

void PostmanHost::markThreadHosted()
{
    hostedThread = true;
}

bool PostmanHost::isThreadHosted()
{
    return hostedThread;
}
