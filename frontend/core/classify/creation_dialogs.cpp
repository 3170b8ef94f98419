/*
 * Turns the inputs of the creation dialogs into server requests and collects what the window
 * opened next starts with. Init fills the inputs from the dialog's section of the initialisation
 * file. For a classifier, Create sends several requests in a fixed order, since later ones name
 * the set or classifier that earlier ones made, and copies the answers into the result. A refused
 * request arrives as EServerInterface, is shown in the shell and ends the creation before the
 * section is written, so a refusal leaves the remembered inputs as they were.
 */
#include "frontend/core/classify/creation_dialogs.h"

#include "frontend/core/classify/class_rules.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/words.h"

namespace Korvane {

CreateClassSetDialog::CreateClassSetDialog(ClassDesktop& desktop, bool featureSet)
    : desktop_(desktop), featureSet_(featureSet) {
    Init();
}

// A key missing from the section puts the kItemNotFound text into its edit instead of failing.
// Height and width are read just for an image set; a feature set leaves them untouched.
void CreateClassSetDialog::Init() {
    const TInitFile& ini = desktop_.Ini();
    helpContext_ = IntOr(ini.ReadString(Section(), "help"), 0);
    name = ini.ReadString(Section(), "name");
    info = ini.ReadString(Section(), "info");
    ini.ReadComboBox(imageType, Section(), "imagetype");
    if (!featureSet_) {
        height = ini.ReadString(Section(), "height");
        width = ini.ReadString(Section(), "width");
    }
}

std::optional<ClassSetCreation> CreateClassSetDialog::Create() {
    ClassSetCreation made;
    made.featureSet = featureSet_;
    try {
        const std::string type = imageType.text;
        if (featureSet_) {
            // Name and info are free text and go through QuoteWord; the type is one word picked
            // from the combo box and goes bare.
            desktop_.Requests().Ask("cfs_create " + QuoteWord(name) + " " + type + " " + QuoteWord(info));
            made.caption = name + "  (Class feature set of " + type + ")";
        } else {
            desktop_.Requests().Ask("cis_create " + QuoteWord(name) + " " + type + " " + QuoteWord(info) + " " +
                                    height + " " + width);
            made.caption = name + "  (Class image set of " + type + ")";
            made.height = height;
            made.width = width;
        }
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
        return std::nullopt;
    }
    made.name = name;
    made.info = info;
    TInitFile& ini = desktop_.Ini();
    ini.WriteString(Section(), "name", name);
    ini.WriteString(Section(), "info", info);
    ini.WriteComboBox(imageType, Section(), "imagetype");
    if (!featureSet_) {
        ini.WriteString(Section(), "height", height);
        ini.WriteString(Section(), "width", width);
    }
    return made;
}

CreateClassifierDialog::CreateClassifierDialog(ClassDesktop& desktop, bool featureMode)
    : desktop_(desktop), featureMode_(featureMode) {
    Init();
}

void CreateClassifierDialog::Init() {
    const TInitFile& ini = desktop_.Ini();
    helpContext_ = IntOr(ini.ReadString(Section(), "help"), 0);
    name = ini.ReadString(Section(), "name");
    setFile = ini.ReadString(Section(), SetKey());
    size1 = ini.ReadString(Section(), "size1");
    size2 = ini.ReadString(Section(), "size2");
    ini.ReadComboBox(biasNodes, Section(), "biasnodes");
}

void CreateClassifierDialog::SetFileDoubleClicked() {
    const std::vector<FileFilter> filters =
        featureMode_ ? std::vector<FileFilter>{{"Class featureset (*.cfs)", "*.cfs"}, {"All files (*.*)", "*.*"}}
                     : std::vector<FileFilter>{{"Class image set (*.cis)", "*.cis"}, {"All files (*.*)", "*.*"}};
    const auto files = desktop_.OpenFileNames(filters, setFile);
    if (!files.empty()) setFile = files.front();
}

CreateClassifierDialog::Outcome CreateClassifierDialog::Create(ClassifierCreation& made) {
    if (name == " ") {
        desktop_.GetShell().ShowError("empty file name");
        return Outcome::Refused;
    }
    RequestLink& link = desktop_.Requests();
    // Clears what an earlier call left in the caller's object. After a refused request it stays
    // partly filled, so it is of use only with Outcome::Created.
    made = ClassifierCreation();
    made.featureMode = featureMode_;
    made.name = name;
    made.size1 = size1;
    made.size2 = size2;
    made.bias = biasNodes.text;
    // The result and the requests carry the path as ServerPath gives it, while the section keeps
    // the dialog's own text, so the next Init shows that again.
    made.setFile = ServerPath(setFile);
    const std::string file = QuoteWord(made.setFile);
    const std::string bpn = QuoteWord(name);
    try {
        if (featureMode_) {
            made.setName = "__train_cfs_for_" + name;
            const std::string set = QuoteWord(made.setName);
            // Reading the file creates the set under setName; the queries that follow address it
            // by that name and have to come after it.
            made.imageType = Trim(link.Ask("cfs_readfromfile " + set + " " + file));
            const std::string maxClass = link.Ask("cfs_maxclassid " + set);
            made.nrInputs = Trim(link.Ask("cfs_getnrselectedfeatures " + set));
            std::string table = link.Ask("cfs_getfeaturenametab " + set);
            made.selection = Trim(link.Ask("cfs_getselecttab " + set));
            link.Ask("bpn_createfeatureclassifier " + bpn + " " + set + " " + size1 + " " + size2 + " " + made.bias);
            link.Ask("bpn_setnamelearnset " + bpn + " " + InDoubleQuotes(made.setFile));
            made.caption = name + "  (BPN feature classifier)";
            // The highest class id plus one is taken as the number of classes, ids counting from
            // 0: 9 gives "10". The 64-bit sum cannot overflow at the largest int32.
            made.nrClasses = std::to_string(std::int64_t{IntOr(maxClass, 0)} + 1);
            const std::int32_t n = IntOr(RemoveFirstWord(table), 0);
            // The table is a count followed by two words per feature, the first being the name: "2
            // a x b y" yields a and b. The test on the rest ends the loop when the count promises
            // more than is there.
            for (std::int32_t i = 0; i < n && !Trim(table).empty(); ++i) {
                made.features.push_back(RemoveFirstWord(table));
                RemoveFirstWord(table);
            }
        } else {
            made.setName = "__train_cis_for_" + name;
            const std::string set = QuoteWord(made.setName);
            made.imageType = Trim(link.Ask("cis_readfromfile " + set + " " + file));
            const std::int64_t height = IntOr(link.Ask("cis_getimageheight " + set), 0);
            const std::int64_t width = IntOr(link.Ask("cis_getimagewidth " + set), 0);
            made.minPixel = Trim(link.Ask("cis_getminpixel " + set));
            made.maxPixel = Trim(link.Ask("cis_getmaxpixel " + set));
            made.nrClasses = GetFirstWord(link.Ask("cis_getclasstab " + set));
            made.nrInputs = std::to_string(height * width);
            // Unlike the feature classifier, which is created from the set's name, this request
            // spells out inputs, classes and pixel range, so the set has to be queried first.
            // Images of 28 by 28 give 784 inputs.
            link.Ask("bpn_createimageclassifier " + bpn + " " + made.imageType + " " + made.nrInputs + " " + size1 +
                     " " + size2 + " " + made.nrClasses + " " + made.bias + " " + made.minPixel + " " + made.maxPixel);
            link.Ask("bpn_setnamelearnset " + bpn + " " + InDoubleQuotes(made.setFile));
            made.caption = name + "  (BPN image classifier)";
        }
    } catch (const EServerInterface& e) {
        desktop_.GetShell().ShowError(e.what());
        return Outcome::Closed;
    }
    TInitFile& ini = desktop_.Ini();
    ini.WriteString(Section(), "name", name);
    ini.WriteString(Section(), SetKey(), setFile);
    ini.WriteString(Section(), "size1", size1);
    ini.WriteString(Section(), "size2", size2);
    ini.WriteComboBox(biasNodes, Section(), "biasnodes");
    return Outcome::Created;
}

}  // namespace Korvane
