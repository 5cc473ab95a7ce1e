#pragma once
// What a sound is played for, and which of them goes first.

enum class TSoundEvent { Alarm, Help, BlueCode, Disconnection };

// Whether a sound asked for replaces the one that plays: a Code Blue goes
// before a Help-Me call, that before the lost connection, that before an
// alarm. An equal or lower one leaves the playing sound alone.
bool SoundOutranks(TSoundEvent aAsked, TSoundEvent aPlaying);
