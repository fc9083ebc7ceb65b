#pragma once
// Running part of a test in a child that the test steps through its system
// calls, as a tracer does: to kill it at any one of them, or to make some of
// them fail as a failing disk would.
#include <functional>
#include <string>

// Runs body in a forked child and kills it at its stop-th system call stop
// (each call stops on its way in and on its way out); false when body ended
// first.
bool RunKilledAtStop(const std::function<int()>& body, int stop);

// Runs body in a forked child in which every system call that error(call
// number, path of the descriptor its first argument names, "" for none)
// answers an error number for fails with that error, without being made;
// 0 lets it through. Followed across an exec of body's, so that body may
// start another program. Body's result, -1 when the child did not exit
// normally.
int RunWithFailingCalls(const std::function<int(long call, const std::string& path)>& error,
                        const std::function<int()>& body);

// The same for every fsync and fdatasync of a file or folder whose path
// fails says: they fail with EIO.
int RunWithFailingSync(const std::function<bool(const std::string& path)>& fails,
                       const std::function<int()>& body);
