// The four kinds of projectile definition, registered with the type database before it reads the files.
#pragma once

class TypeDatabase;

// "Impacts", "Bullet", "Chunk", "Chunk Explosion".
void RegisterBulletKinds(TypeDatabase& database);
