; The per-user installer of Ombrisk (NSIS 3, Unicode): no administrator, the program in
; %LOCALAPPDATA%\Programs\Ombrisk, a Start-menu entry, the uninstaller registered under the
; user's Uninstall key, /S for a silent install and uninstall. An update is an install over the
; old one. Neither the install nor the uninstall touches the user's settings and ledger
; (HKCU\Software\Vellicor, %APPDATA%\Vellicor): only what is listed here is written or removed.
; NSIS 3 loads the DLLs the installer needs from the system folder only.
;
; makensis -DVERSION=1.1.0.6 -DSTAGE=folder -DOUTFILE=Ombrisk-1.1.0.6-setup.exe ombrisk.nsi
; (STAGE: the files packaging/windows/stage.py staged.)

!ifndef VERSION | STAGE | OUTFILE
  !error "VERSION, STAGE and OUTFILE are to be defined"
!endif

Unicode true
SetCompressor /SOLID lzma
; No file's time is stored in the installer: its bytes depend on the files' contents only.
SetDateSave off
RequestExecutionLevel user
ManifestDPIAware true

!define PRODUCT "Ombrisk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ombrisk"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=0 "CompanyName" "Vellicor"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright 2026-2027 Vellicor"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Ombrisk"
  SetOutPath "$INSTDIR"
  File "${STAGE}\Ombrisk.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\CHANGELOG.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Ombrisk.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Vellicor"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "http://www.vellicor.ru"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Ombrisk.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\Ombrisk.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\CHANGELOG.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  ; The start at logon is the program's own setting, but a Run value naming the program just
  ; removed would fail at every logon: it goes only when it names this install's program.
  ReadRegStr $0 HKCU "${RUN_KEY}" "${PRODUCT}"
  StrCmp $0 '"$INSTDIR\Ombrisk.exe"' 0 +2
    DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
