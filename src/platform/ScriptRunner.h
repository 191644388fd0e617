#pragma once

#include <QString>
#include <cstdint>

// Runs the action scripts that the bundle carries. Script N is the file named N (its resource number)
// in the bundle's Resources/Scripts folder: on a Mac a compiled script run by osascript, elsewhere an
// executable, in both cases with the parameters as its argv. Its standard output, less one trailing
// line end, is its text result. A missing script does nothing and gives the empty text. A script that
// is present but cannot be started raises ProgramError (platform/Process.h). A script that has not
// ended within its time limit is ended and gives the empty text: Process::TextTimeLimit for the runs
// whose text is read (RunText, CompleteText), Process::ActionTimeLimit for the others.
namespace ScriptRunner {

// The file of script N.
QString ScriptPath(int number);

// Runs script N without parameters.
void Run(int number);
// Runs script N without parameters and returns its text.
QString RunText(int number);

// A parameterised run: started, given its parameters in order, then completed. The handle is only
// good until the run is completed.
int Start(int number);
void AddText(int handle, const QString& value);
void AddInteger(int handle, int32_t value);
void Complete(int handle);
QString CompleteText(int handle);

} // namespace ScriptRunner
