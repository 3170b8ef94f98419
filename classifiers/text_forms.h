#pragma once
// The four small tables that networks and class sets exchange as text, with their writers and
// readers: the class table, a network's input ranges, vectors of doubles and vectors of flags.
// The writers never change the stream's number format; the readers fail with QZ_BPN::Error.
// The operators live in QZ_BPN: code elsewhere brings them in with a using-declaration.

#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace QZ_BPN {

// Class name -> class id, ordered by byte-wise comparison of the names. Also the table of
// feature names of a class feature set (name -> feature index).
using ClassTab = std::map<std::string, std::int32_t>;

// The range of one network input (or of one feature over a set).
struct MinMaxInput {
    double min = 0;
    double max = 0;
    friend bool operator==(const MinMaxInput&, const MinMaxInput&) = default;
};
using MinMaxInputTab = std::vector<MinMaxInput>;

// "2 cat 0 dog 1": the number of entries, then per id from 0 upward a blank, the name, a blank
// and the id. Entries with an empty name or a negative id are counted but not written; of two
// names with one id the later in name order is written.
std::ostream& operator<<(std::ostream& os, const ClassTab& tab);
// A count, then that many name and id pairs; a name read twice keeps the id read last.
std::istream& operator>>(std::istream& is, ClassTab& tab);

// The count and a blank, then each value followed by a blank.
std::ostream& operator<<(std::ostream& os, const std::vector<double>& values);
std::istream& operator>>(std::istream& is, std::vector<double>& values);
// The vector operator>> reads from the text (a feature script's answer): its errors pass on.
std::vector<double> StrToVectorDouble(const std::string& text);

// One character per flag, "1" or "0", and nothing else.
std::ostream& operator<<(std::ostream& os, const std::vector<bool>& flags);
// One word; flag i is set when character i is "1".
std::istream& operator>>(std::istream& is, std::vector<bool>& flags);

// The count and a line end, then "(min,max)" and a line end per entry.
std::ostream& operator<<(std::ostream& os, const MinMaxInputTab& tab);
std::istream& operator>>(std::istream& is, MinMaxInputTab& tab);

}  // namespace QZ_BPN
