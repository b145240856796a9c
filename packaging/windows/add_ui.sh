#!/usr/bin/env bash
# Gives a package that wixl built the installer's own interface, which wixl cannot write (it
# refuses <UI>): the dialogs of packaging/windows/ui (progress, cancel, the finish page with
# "Launch Brindleway", the pages of a failed and of a cancelled install), imported with msitools'
# msibuild, and the rows that tie them into the package: the dialogs' place in the interface's
# sequence, the launch, the font and the check box's first state (ticked).
#
#   add_ui.sh PACKAGE.msi UI_FOLDER
#
# Only a full interface (msiexec /i without /passive or /q) runs that sequence: a passive install
# shows the installer's own progress as before, a quiet one nothing.
set -euo pipefail
package=$1
ui=$2
args=()
for table in Dialog Control ControlCondition ControlEvent EventMapping TextStyle CheckBox ActionText; do
  args+=(-i "$ui/$table.idt")
done
# The launch runs the installed brindleway.exe (the file's key) as the player, from the finish
# page: type 18 (a program of the package's files) + 64 (asynchronous) + 128 (not waited for).
rows=(
  "INSERT INTO Property (Property, Value) VALUES ('DefaultUIFont', 'BwNormal')"
  "INSERT INTO Property (Property, Value) VALUES ('LAUNCHBRINDLEWAY', '1')"
  "INSERT INTO CustomAction (Action, Type, Source, Target) VALUES ('LaunchBrindleway', 210, 'brindleway.exe', '')"
  "INSERT INTO InstallUISequence (Action, Condition, Sequence) VALUES ('FatalError', '', -3)"
  "INSERT INTO InstallUISequence (Action, Condition, Sequence) VALUES ('UserExit', '', -2)"
  "INSERT INTO InstallUISequence (Action, Condition, Sequence) VALUES ('ExitDialog', '', -1)"
  "INSERT INTO InstallUISequence (Action, Condition, Sequence) VALUES ('ProgressDlg', '', 1280)"
)
for row in "${rows[@]}"; do
  args+=(-q "$row")
done
msibuild "$package" "${args[@]}"
