// The master and profile files of the real workstation: step 20 of the main
// window's creation loads the profile masters of the "Profile" folder, and
// message 1824 reloads the scrip master from "Master files\scrip.mas" before
// the workstation closes to restart with it.
#pragma once

struct FrameParts;
struct ProfileMasterState;
struct ScripMasterState;
struct SessionHooks;

// Installs both into the frame's parts and the session's hooks. Called once
// from main, before the main window exists.
void WireMasters(FrameParts& parts, SessionHooks& hooks);

// Step 20, in the creation's order: the market watch lists (MarketWatch1.spr,
// default.spr when it is missing), the colour profile default.cpr, WINDOW.MAS,
// COLUMN.MAS and the touchline's column count, the column profile default.clp,
// the alerts profile default.apr put in scrip master order, and the client
// type names. A file that cannot be read shows its box and leaves its table
// as it was; the creation goes on.
void LoadStartupProfiles(ScripMasterState& scrips, ProfileMasterState& profiles);
