#pragma once
// CmdInterpreter: turns one command line into the call of a registered command. It holds the
// command table (lower-cased name -> owned command object and usage text), the variable store
// (name -> array of texts), one assignment target per nesting depth, and the nesting depth.
// Several interpreters may exist at once; each is used by one thread at a time.

#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/error.h"

class CmdInterpreter {
public:
    // Every command of the system: Run reads its arguments from `args` (positioned just after
    // the command word) and writes its answer to `reply`.
    class Command {
    public:
        virtual ~Command() = default;
        virtual void Run(std::istream& args, std::ostream& reply) = 0;
        virtual std::unique_ptr<Command> Clone() const = 0;
    };

    // The interpreter's failures; texts begin with "[CmdInterpreter::" and the operation's name.
    class Error : public korv_detail::TextError {
    public:
        explicit Error(const std::string& text) : TextError(text) {}
    };

    // Lines active at once: depths 0 to kMaxDepth - 1.
    static constexpr int kMaxDepth = 100;
    // Largest element index of SetArrayVar and largest size of SetSizeArray.
    static constexpr int kMaxArrayIndex = 1000000;
    // Levels of references inside the index of a reference.
    static constexpr int kMaxIndexNesting = 10;

    CmdInterpreter();
    ~CmdInterpreter();
    CmdInterpreter(const CmdInterpreter&) = delete;
    CmdInterpreter& operator=(const CmdInterpreter&) = delete;

    // Command table.
    void Insert(const std::string& name, const Command& command, const std::string& usage, bool replace);
    bool IsCmd(const std::string& name) const;
    void Help(std::istream& args, std::ostream& reply);  // the "help" command

    // Runs the first line of `args`.
    void Execute(std::istream& args, std::ostream& reply);
    // Current nesting depth of Execute; -1 while no line runs.
    int Depth() const { return depth; }

    // Variables and arrays. A reference is a name, or a name followed by "[index]".
    std::string GetVar(const std::string& reference);
    void SetVar(const std::string& reference, const std::string& value);
    bool IsVar(const std::string& name) const;
    void RemoveVar(const std::string& name);
    void RemoveAllVars();
    void CopyVar(const std::string& source, const std::string& destination);
    void GetArray(const std::string& name, std::vector<std::string>& out) const;
    void SetArray(const std::string& name, const std::vector<std::string>& values);
    std::string GetArrayVar(const std::string& name, int index) const;
    void SetArrayVar(const std::string& name, int index, const std::string& value);
    int GetSizeArray(const std::string& name) const;
    void SetSizeArray(const std::string& name, int size);
    std::string GetArrayStr(const std::string& name) const;
    void SetArrayStr(const std::string& name, const std::string& text);
    void ArrayToVar(const std::string& arrayName, const std::string& reference);
    int VarToArray(const std::string& reference, const std::string& arrayName);
    std::string ListAllVars() const;
    // The text with every "$reference" replaced by its value; "&$reference" stays as written.
    std::string ExpandVars(const std::string& text);
    // Cuts an indexed reference down to its name and returns the index (0 for a plain name).
    int SubstituteVars(std::string& reference);

    // The value of an assignment's right-hand side.
    std::string EvalExpression(const std::string& expression);

private:
    struct CmdEntry {
        std::unique_ptr<Command> command;
        std::string usage;
    };

    std::string ParseAssignment(std::istream& args, std::ostream& reply);

    std::vector<std::string> assignTargets;
    std::map<std::string, CmdEntry> cmdTable;
    std::map<std::string, std::vector<std::string>> varTable;
    int depth = -1;
    int indexNesting = 0;
};

// A command bound to a member function of the interpreter that registered it (the "help" command).
class InternalCmd : public CmdInterpreter::Command {
public:
    using Handler = void (CmdInterpreter::*)(std::istream&, std::ostream&);
    InternalCmd(CmdInterpreter* owner, Handler handler) : owner(owner), handler(handler) {}
    void Run(std::istream& args, std::ostream& reply) override { (owner->*handler)(args, reply); }
    std::unique_ptr<CmdInterpreter::Command> Clone() const override {
        return std::make_unique<InternalCmd>(owner, handler);
    }

private:
    CmdInterpreter* owner;
    Handler handler;
};
