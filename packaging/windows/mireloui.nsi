; The setup program of the Windows edition: a per-user install without administrator rights. The
; programs go to %LOCALAPPDATA%\Programs\mireloui\bin, which joins the user's PATH; the window gets a
; Start-menu entry; the uninstaller takes all of that away again but leaves the user's data
; (%LOCALAPPDATA%\mireloui, %APPDATA%\mireloui and the cookie cache %USERPROFILE%\.mirelo).
;
; packaging/windows/CMakeLists.txt runs makensis with these defines: VERSION (0.1.0),
; VERSION_NUMBERS (0.1.0.0), STAGED (the folder of the stripped programs), ICON, OUTFILE, and
; WITH_GUI / WITH_DEVSERVER when the build has mireloui.exe / mireloui-devserver.exe.
; 64-bit, as the programs are (and Wine runs it without its 32-bit part).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include LogicLib.nsh
!include MUI2.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\mireloui"
!define SHORTCUT "$SMPROGRAMS\Mirelo GUI.lnk"

Name "mireloui ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\mireloui"
ShowInstDetails show
ShowUninstDetails show

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!ifdef WITH_GUI
  !define MUI_FINISHPAGE_RUN "$INSTDIR\bin\mireloui.exe"
  !define MUI_FINISHPAGE_RUN_TEXT "$(RunGui)"
  !insertmacro MUI_PAGE_FINISH
!endif
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The first language is the one shown where the system's is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

LangString RunGui ${LANG_ENGLISH} "Start Mirelo GUI"
LangString RunGui ${LANG_RUSSIAN} "Запустить Mirelo GUI"
LangString PathFailed ${LANG_ENGLISH} "mirelo could not be put on your PATH (see the details above); start it as $INSTDIR\bin\mirelo.exe."
LangString PathFailed ${LANG_RUSSIAN} "Не удалось добавить mirelo в PATH (подробности выше); запускайте его как $INSTDIR\bin\mirelo.exe."
LangString PathNotRemoved ${LANG_ENGLISH} "$INSTDIR\bin could not be taken off your PATH (see the details above); remove it by hand."
LangString PathNotRemoved ${LANG_RUSSIAN} "Не удалось убрать $INSTDIR\bin из PATH (подробности выше); уберите его вручную."

VIProductVersion "${VERSION_NUMBERS}"
VIFileVersion "${VERSION_NUMBERS}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "mireloui"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "mireloui"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "mireloui ${VERSION} setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "OriginalFilename" "mireloui-${VERSION}-setup.exe"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (c) 2026 the mireloui developers"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "mireloui"
  SetOutPath "$INSTDIR"
  File "${STAGED}\user-path.exe"
  File "${STAGED}\licences.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  SetOutPath "$INSTDIR\bin"
  File "${STAGED}\bin\mirelo.exe"
!ifdef WITH_DEVSERVER
  File "${STAGED}\bin\mireloui-devserver.exe"
!endif
!ifdef WITH_GUI
  File "${STAGED}\bin\mireloui.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\bin\mireloui.exe"
!endif

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "mireloui"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "mireloui"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\uninstall.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

  nsExec::ExecToLog '"$INSTDIR\user-path.exe" add "$INSTDIR\bin"'
  Pop $0
  ${If} $0 != 0
    MessageBox MB_ICONEXCLAMATION|MB_OK "$(PathFailed)" /SD IDOK
    SetErrorLevel 2
  ${EndIf}
SectionEnd

Section "Uninstall"
  nsExec::ExecToLog '"$INSTDIR\user-path.exe" remove "$INSTDIR\bin"'
  Pop $0
  ${If} $0 != 0
    MessageBox MB_ICONEXCLAMATION|MB_OK "$(PathNotRemoved)" /SD IDOK
    SetErrorLevel 2
  ${EndIf}

  Delete "${SHORTCUT}"
  Delete "$INSTDIR\bin\mirelo.exe"
  Delete "$INSTDIR\bin\mireloui-devserver.exe"
  Delete "$INSTDIR\bin\mireloui.exe"
  RMDir "$INSTDIR\bin"
  Delete "$INSTDIR\user-path.exe"
  Delete "$INSTDIR\licences.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
