// The machine's settings as a libretro frontend's core options.
//
// Each core option stands for one of our options, found by name: its key is
// "vantor_" and the option's name with blanks as underscores, its values are
// the option's own texts, the first of them (the frontend's default) the
// value the option holds when the core starts. A frontend that changes one
// sets and applies our option, as the settings file would.
#pragma once

struct retro_variable;

namespace xRetro
{

enum { MAX_CORE_OPTIONS = 16 };

// Builds the frontend's variable table from the options present in this
// build, terminated by a null entry; the table lives as long as the core.
const retro_variable* CoreOptionTable();

// Reads every core option through get (the frontend's GET_VARIABLE) and
// applies those whose value differs from the option's, or all of them when
// forced (a machine just built); true when any was applied.
typedef bool (*eGetVariable)(retro_variable* var);
bool ApplyCoreOptions(eGetVariable get, bool force);

}//namespace xRetro
