#pragma once

// Whether the calling thread is a keyword processing worker's thread. The
// worker's apartment thread marks itself for its whole life before it creates
// anything; a posting manager created on that thread posts as the keyword
// processor, one created on any other thread makes dummy postings. The mark
// is a thread-local of this shared library, so the worker and every plug-in
// see the one copy.
class PostmanHost
{
public:
    static void markThreadHosted();
    static bool isThreadHosted();
};
