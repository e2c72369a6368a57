; The setup program of VELDRA Ondivo: installs for the signed-in user only
; (no administrator rights), under the user's own programs folder. CMake
; builds it (cmake/windows-packaging.cmake) and hands over on the command
; line: VERSION, VERSION4 (four numbers), EXE_FILE, ICON_FILE, OUT_FILE.
Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define PRODUCT "VELDRA Ondivo"
!define PUBLISHER "VELDRA"
!define EXE_NAME "veldra-ondivo.exe"
!define UNINSTALLER "desinstaller.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\com.veldra.ondivo"

Name "${PRODUCT}"
OutFile "${OUT_FILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define MUI_ICON "${ICON_FILE}"
!define MUI_UNICON "${ICON_FILE}"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TITLE "Installation de ${PRODUCT} ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "${PRODUCT} va être installé pour votre compte Windows, sans droits d'administrateur.$\r$\n$\r$\nL'application fonctionne sans Internet : les données de votre ferme restent sur cet ordinateur.$\r$\n$\r$\nCliquez sur Suivant pour continuer."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "${PRODUCT} est installé"
!define MUI_FINISHPAGE_TEXT "Ouvrez ${PRODUCT} par son raccourci sur le Bureau ou dans le menu Démarrer."
!insertmacro MUI_PAGE_FINISH

!define MUI_WELCOMEPAGE_TITLE "Désinstallation de ${PRODUCT}"
!define MUI_WELCOMEPAGE_TEXT "Le programme ${PRODUCT}, ses raccourcis et son entrée dans la liste des programmes installés vont être retirés de cet ordinateur.$\r$\n$\r$\nLes données de votre ferme sont conservées : registres, comptes et réglages (dossier $LOCALAPPDATA\VELDRA), ainsi que les documents enregistrés (dossier $DOCUMENTS\${PRODUCT}). Vous les retrouverez en réinstallant ${PRODUCT}.$\r$\n$\r$\nCliquez sur Suivant pour continuer."
!insertmacro MUI_UNPAGE_WELCOME
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "French"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=${LANG_FRENCH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_FRENCH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_FRENCH} "FileDescription" "Installation de ${PRODUCT}"
VIAddVersionKey /LANG=${LANG_FRENCH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "LegalCopyright" "© ${PUBLISHER}"

; A running program keeps its file locked: ask to close it rather than
; leave a half-replaced or half-removed installation. Silent runs give up.
!macro DefineRemoveProgramFile prefix
  Function ${prefix}RemoveProgramFile
    retry:
    ClearErrors
    Delete "$INSTDIR\${EXE_NAME}"
    IfErrors 0 done
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} est encore ouvert. Fermez-le, puis cliquez sur Réessayer." /SD IDCANCEL IDRETRY retry
      Abort "${PRODUCT} est encore ouvert : fermez-le puis relancez."
    done:
  FunctionEnd
!macroend
!insertmacro DefineRemoveProgramFile ""
!insertmacro DefineRemoveProgramFile "un."

Section "Installer"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  Call RemoveProgramFile
  File "/oname=${EXE_NAME}" "${EXE_FILE}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${EXE_NAME}" "" "$INSTDIR\${EXE_NAME}" 0
  CreateShortCut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\${EXE_NAME}" "" "$INSTDIR\${EXE_NAME}" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE_NAME},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Only what the setup put there: the farm's data lives elsewhere (the
; program's data folder and Documents) and is never touched.
Section "Uninstall"
  SetShellVarContext current
  Call un.RemoveProgramFile
  Delete "$DESKTOP\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
