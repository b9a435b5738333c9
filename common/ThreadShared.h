#pragma once

#include <memory>

// One T per thread, shared by the objects of that thread that hold it: made
// on first use, dropped with everything it owns when the last holder lets
// go. In-process components keep their module state this way, so each
// thread that creates them has a copy of its own. Each component calls these
// from its own library only, so every instantiation lives in one place.
template <typename T>
class ThreadShared
{
public:
    static T &current()
    {
        std::unique_ptr<T> &s = state();
        if (!s)
            s = std::make_unique<T>();
        return *s;
    }
    static void acquire()
    {
        ++holders();
        current();
    }
    static void release()
    {
        int &n = holders();
        if (n > 0 && --n == 0)
            state().reset();
    }

private:
    static std::unique_ptr<T> &state()
    {
        thread_local std::unique_ptr<T> s;
        return s;
    }
    static int &holders()
    {
        thread_local int n = 0;
        return n;
    }
};
