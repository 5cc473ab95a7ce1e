#pragma once
// What the station needs before it starts: the supervisor program beside it
// (the nurse is told when it is missing) and the server's address, asked for
// when none is set and saved once given.

class IStationPrompts;
class TConfiguration;

// False when the nurse cancelled the address: the station ends.
bool CheckStartConditions(TConfiguration &aConf, IStationPrompts &aPrompts);
