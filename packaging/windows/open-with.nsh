; What the installer adds to the registry beyond its template, and what it takes away again.

; "Open with" for the viewer: an application entry listing the types it opens, and the viewer
; added to each type's own list. Nothing here sets a type's default program.
!macro ZarvikOpenWithType EXTENSION
  WriteRegStr HKCR "Applications\zarvik-reader.exe\SupportedTypes" "${EXTENSION}" ""
  WriteRegStr HKCR "${EXTENSION}\OpenWithList\zarvik-reader.exe" "" ""
!macroend

; Tells Explorer the lists changed (SHCNE_ASSOCCHANGED, no item).
!macro ZarvikAssociationsChanged
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend

!macro ZarvikOpenWithInstall
  WriteRegStr HKCR "Applications\zarvik-reader.exe" "FriendlyAppName" "Zarvik Reader"
  WriteRegStr HKCR "Applications\zarvik-reader.exe\DefaultIcon" "" '"$INSTDIR\zarvik-reader.exe",0'
  WriteRegStr HKCR "Applications\zarvik-reader.exe\shell\open\command" "" '"$INSTDIR\zarvik-reader.exe" "%1"'
  !insertmacro ZarvikOpenWithType ".nfo"
  !insertmacro ZarvikOpenWithType ".diz"
  !insertmacro ZarvikOpenWithType ".asc"
  !insertmacro ZarvikAssociationsChanged
!macroend

; Takes the viewer off a type's list, and the list and the type's key away when the install made
; them (nothing else is left in them).
!macro ZarvikOpenWithTypeUninstall EXTENSION
  DeleteRegKey HKCR "${EXTENSION}\OpenWithList\zarvik-reader.exe"
  DeleteRegKey /ifempty HKCR "${EXTENSION}\OpenWithList"
  EnumRegKey $0 HKCR "${EXTENSION}" 0
  EnumRegValue $1 HKCR "${EXTENSION}" 0
  ReadRegStr $2 HKCR "${EXTENSION}" ""
  StrCmp "$0$1$2" "" 0 +2
    DeleteRegKey HKCR "${EXTENSION}"
!macroend

!macro ZarvikOpenWithUninstall
  DeleteRegKey HKCR "Applications\zarvik-reader.exe"
  !insertmacro ZarvikOpenWithTypeUninstall ".nfo"
  !insertmacro ZarvikOpenWithTypeUninstall ".diz"
  !insertmacro ZarvikOpenWithTypeUninstall ".asc"
  !insertmacro ZarvikAssociationsChanged
!macroend

; The template removes the installer's own key below the vendor's, not the vendor's key it made.
!macro ZarvikVendorKeyUninstall VENDOR KEY
  DeleteRegKey SHCTX "Software\${VENDOR}\${KEY}"
  DeleteRegKey /ifempty SHCTX "Software\${VENDOR}"
!macroend

; What the template leaves out of the uninstall entry: where the program is, the silent
; uninstall command, its size in KiB, and "no modify, no repair" as the numbers Windows reads
; (the template writes them as strings).
!macro ZarvikUninstallEntry KEY
  !define /redef ZARVIK_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${KEY}"
  WriteRegStr SHCTX "${ZARVIK_UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${ZARVIK_UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD SHCTX "${ZARVIK_UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${ZARVIK_UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD SHCTX "${ZARVIK_UNINSTALL_KEY}" "EstimatedSize" "$0"
!macroend
