// Path records and the one way an owning definition builds its own.
#include "battlefield/paths/PathType.h"

#include "engine/defs/TypeDatabase.h"

PathType::PathType() {
    SetCategory(kPathCategory);
}

PathType* AddOwnedPathType(TypeInfo& owner, PathType*& field, TypeDatabase& database, const char* kindText,
                           const PathValues& values) {
    field = new PathType;
    field->values = values;
    field->SetIniPath(owner.GetIniPath());
    database.AddAnonymous(field, kindText);
    owner.AddLink(field, nullptr, nullptr);
    return field;
}
