#pragma once

// Program-wide flags that keep re-entrant operations apart. Everything runs on the user-interface thread,
// so plain booleans do; nothing locks them.
namespace ProgramFlags {

// Listings are being loaded or added: a refresh then sets no change flags (each one would become an alert).
inline bool LoadingAuctions = false;

// The program is starting up (from the start of the load sequence until the refresh timer starts): a full
// refresh then animates the splash window's loading text.
inline bool StartingUp = false;

} // namespace ProgramFlags
