#pragma once

// The most submit_sm one SMPP connection keeps outstanding (written, its
// response not yet read). A sender writes while the session's
// PendingSubmits() is below it and otherwise lets its event loop read
// responses; it never waits on each message. Records that are Sent and only
// wait for their receipt do not count: they can wait for hours.
inline constexpr int SendWindow = 100;
