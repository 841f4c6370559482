// In a sanitizer build every report is kept in a file instead of a stderr
// nobody reads: this test program's own and those of every program it starts
// (they inherit the options through the environment), in a folder of its own
// under the run's report folder:
//   <reports>/<test program>.<pid>/report.<pid>             the test program
//   <reports>/<test program>.<pid>/report.<program>.<pid>   a program it started
//   <reports>/<test program>.<pid>/ubsan.<pid>             undefined behaviour, any of them
// <reports> is $KDP_SANITIZER_REPORTS, else "sanitizer-reports" in the build
// folder. A test during which a report appeared fails and shows it; the files
// stay. A folder left empty is removed at the end. Nothing in other builds.
#pragma once

namespace testsupport {

// True when this program was built with a sanitizer.
bool SanitizedBuild();

// Points this program's and its children's reports into their folder and
// fails each test during which one appeared. `program` is argv[0].
void InstallSanitizerReports(const char* program);

// After the last test: shows a report no test was failed for (one written
// after its test ended) and removes the folder when empty. False when such a
// report was found. Reports of this program's own end (leaks) go to stderr
// once the folder is gone.
bool FinishSanitizerReports();

}  // namespace testsupport
