/*
 * Turns the scene's event records into callable bindings, runs them, and writes them back as
 * records. Reading checks the shape of the record, then the registered type and operation, then
 * the target object and its component, and last the argument, so a wiring mistake is reported at
 * load and not on the first click. A finished binding keeps a reference to the component plus the
 * names it was read from, which later serve for error messages and saving.
 */
#include "platform/core/binding.h"

#include "platform/core/log.h"

namespace eng {

bool OperationBinding::call(const Value& eventValue) const {
    // The target is resolved on every call, since the component may have been destroyed after the
    // binding was read.
    Component* c = target.get();
    if (!c) {
        log::error("binding to " + component + "." + op + " on \"" + targetPath + "\": the target is gone");
        return false;
    }
    return callOperation(*c, op, passesEventValue ? eventValue : arg);
}

namespace detail {

// On failure err says why and out is left untouched, because the result is built in a local and
// moved over only at the end.
bool readBinding(OperationBinding& out, const Value& v, ArgKind eventArg, FieldContext& ctx, std::string& err) {
    if (!v.isRecord()) {
        err = "expected a record with \"target\", \"component\" and \"op\", got " + v.describe();
        return false;
    }
    const Value* target = nullptr;
    const Value* component = nullptr;
    const Value* op = nullptr;
    const Value* arg = nullptr;
    // The pointers refer into v and stay null for missing keys. An unknown key is an error, so a
    // misspelt "arg" cannot pass unnoticed.
    for (const auto& [k, fv] : v.asRecord()) {
        if (k == "target") target = &fv;
        else if (k == "component") component = &fv;
        else if (k == "op") op = &fv;
        else if (k == "arg") arg = &fv;
        else {
            err = "unknown key \"" + k + "\"";
            return false;
        }
    }
    if (!component || !component->isString()) {
        err = "\"component\" must name a component type";
        return false;
    }
    if (!op || !op->isString()) {
        err = "\"op\" must name an operation of " + component->asString();
        return false;
    }
    const std::string& typeName = component->asString();
    const std::string& opName = op->asString();
    const std::string what = typeName + "." + opName;
    const ClassInfo* info = Registry::find(typeName);
    if (!info) {
        err = "unknown component type \"" + typeName + "\" (operation \"" + opName + "\")";
        return false;
    }
    const OperationInfo* operation = info->operation(opName);
    if (!operation) {
        err = "component " + typeName + " has no operation \"" + opName + "\"";
        return false;
    }
    if (!target || !target->isString()) {
        err = what + ": \"target\" must be an object path";
        return false;
    }
    std::string why;
    SceneObject* o = ctx.resolveObject(target->asString(), why);
    if (!o) {
        err = what + ": " + why;
        return false;
    }
    Component* c = o->getComponent(typeName);
    if (!c) {
        err = what + ": object \"" + o->path() + "\" has no " + typeName;
        return false;
    }

    OperationBinding b;
    b.target = Ref<Component>(c);
    b.targetPath = target->asString();
    b.component = typeName;
    b.op = opName;
    // An explicit null counts as no argument.
    const bool hasArg = arg && !arg->isNull();
    if (operation->arg == ArgKind::None) {
        if (hasArg) {
            err = what + " takes no argument, got " + arg->describe();
            return false;
        }
    } else if (hasArg) {
        if (!convertArg(operation->arg, *arg, b.arg)) {
            err = what + " takes " + argKindName(operation->arg) + ", got " + arg->describe();
            return false;
        }
    } else if (operation->arg == eventArg) {
        b.passesEventValue = true;
    } else {
        err = what + " takes " + argKindName(operation->arg) + ": give it an \"arg\"";
        return false;
    }
    out = std::move(b);
    return true;
}

Value writeBinding(const OperationBinding& b) {
    ValueRecord r;
    Component* c = b.target.get();
    // A living target is written with its current path, so moving or renaming it is kept;
    // otherwise the path as read is used.
    r.emplace_back("target", c ? Value(c->object().path()) : Value(b.targetPath));
    r.emplace_back("component", Value(b.component));
    r.emplace_back("op", Value(b.op));
    if (!b.passesEventValue && !b.arg.isNull()) r.emplace_back("arg", b.arg);
    return Value(std::move(r));
}

}  // namespace detail
}  // namespace eng
