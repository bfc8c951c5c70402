#pragma once

#include <QString>

// Where the program keeps its data: the database, the settings file, the report templates, the sample sheets and,
// beside the database, its lock and the default backup folder. Every path to them starts here.
//
// A program folder that can be written keeps them beside the executable, as a portable copy of the program does.
// An installed program (its delivered files installed apart, in share/pellora beside the folder of the executable)
// and a program on a folder it cannot write keep them in the user's application data folder instead
// (~/.local/share/Pellora), filled on the first start from the delivered files. An installed program's folder
// belongs to the package manager even where the user (root) could write it: updating the package then never
// touches the data.
namespace DataFolder {

// The rule alone: the data folder for a program in programFolder whose installed delivered files would be in
// installedFiles, with userFolder as the user's application data folder.
QString Choose(const QString &programFolder, const QString &installedFiles, const QString &userFolder);

// The folder of the running executable.
QString ProgramFolder();

// Where this program's delivered files are: the installed ones, or the program folder itself.
QString DeliveredFiles();

// The data folder of this run, decided once.
QString Path();

// A file in the data folder, by its name there ("vrnDemo.mdb", "report/sdgr.rmf").
QString File(const QString &name);

// Makes a data folder and copies into it each delivered file it lacks: the empty database, the report templates and
// the sample sheets. A file already there, the user's, is never replaced. Raises PelloraError naming a file that
// could not be made.
void Fill(const QString &folder, const QString &delivered);

// Fills this run's data folder when it is not the program folder, which holds the delivered files itself.
void Prepare();

} // namespace DataFolder
