// One reference from a definition record to another, resolved by name and kind once every record exists.
#pragma once

#include <functional>
#include <string>

class TypeInfo;

struct TypeLink {
    // Stores the resolved record (or null) into the owning record's field; false (and null stored) when
    // the record is not of the field's class.
    std::function<bool(TypeInfo*)> assign;
    // The referenced record; null until linked, and null when linking found nothing.
    TypeInfo* resolved = nullptr;
    // Name and kind keyword asked for (at most 127 characters each); emptied once linked. A link made
    // without them (pending clear) only lets Load and Unload reach a record the owner built itself.
    std::string name;
    std::string category;
    bool pending = false;
};
