#include "server/compose/LongMessageChoice.h"

LongMessageChoice &LongMessageChoice::instance()
{
    static LongMessageChoice choice;
    return choice;
}
