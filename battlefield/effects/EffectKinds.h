// The six kinds of effect definition, registered with the type database before it reads the files.
#pragma once

class TypeDatabase;

// "Particle Effect", "Sound Effect", "Bubbly Sound Effect", "Ambient Sounds", "Ripple Effect", "Effect".
void RegisterEffectKinds(TypeDatabase& database);
