#!/usr/bin/env bash
# Line coverage of the fuzz targets: builds them with clang's source-based coverage and a plain
# main (in build/fuzz-coverage), replays each target's seeds, its reproducers and its grown
# corpus (ZB_FUZZ_CORPUS/<target>, where scripts/fuzz.sh leaves it), and prints the line
# coverage of the modules the target reads. Exits 1 after the table when a target names no
# module or its modules together stay below ZB_FUZZ_COVERAGE_MIN percent (default 80). Lines
# named in the table of unreachable lines below are not counted.
# ZB_FUZZ_COVERAGE_BUILD names another build folder.
#   scripts/fuzz-coverage.sh [TARGET...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh" fuzz
cd "$ZB_ROOT"

# The modules each target reads.
declare -A modules=(
  [BitwiseUnflattenFuzz]="src/data/flatten/BitwiseData.cpp src/data/flatten/BitwiseEntryPoints.cpp
                          src/data/flatten/BitVector.cpp"
  [ConvertFlatGDataToZbVariantFuzz]="src/data/flatten/ZbVariantFlatGData.cpp src/data/flatten/DefaultDataRoom.cpp"
  [CodeBlockFuzz]="src/exec/code/CodeBlock.cpp src/exec/code/CodeRelocation.cpp src/exec/code/RelocationSites.cpp"
  [ConvertTypeAndDataFuzz]="src/data/flatten/TypeAndDataConversion.cpp"
  [ExtFuncLinkerNameFuzz]="src/exec/extfunc/ExtFuncLinkerName.cpp src/manager/app/LibExtensions.cpp"
  [FlatStringNodeFuzz]="src/data/flatten/FlatStringNodes.cpp"
  [FlattenedSessionFuzz]="src/objmgr/sessions/FlattenedSessions.cpp"
  [MeasureConvertFuzz]="src/data/measure/MDTCopyConvert.cpp src/data/measure/MDTDynamicData.cpp"
  [OwnedFlatTDFuzz]="src/data/core/FlatTDForms.cpp src/data/core/DefaultData.cpp src/data/core/CopyData.cpp
                     src/data/core/CompareData.cpp"
  [RCGenEventDataFuzz]="src/objmgr/generic/RCGenEventData.cpp"
  [RCGenPathFuzz]="src/objmgr/generic/RCGenPaths.cpp"
  [STRGResFuzz]="src/objmgr/core/OMSTRGResources.cpp"
  [TDNotationFuzz]="src/typedesc/builtin/TDNotationReader.cpp src/typedesc/builtin/TDNotationBuilder.cpp"
  [TDStandardizeFuzz]="src/panel/formats/TDStandardizeWalk.cpp"
  [TypeStringToZbVariantFuzz]="src/data/flatten/ZbVariantFlatGData.cpp src/data/mutation/TypeStrings.cpp"
  [VIFlexDataFuzz]="src/data/viflex/VIFlexDataReader.cpp src/data/viflex/VIFlexSimpleReader.cpp
                    src/data/viflex/VIFlexExports.cpp"
  [VariantTDRListFuzz]="src/data/variant/VariantTDRLists.cpp src/data/variant/VariantTDRModify.cpp
                        src/data/variant/VariantTDRQueries.cpp"
  [XmlDataReaderFuzz]="src/data/xml/XmlDataReader.cpp src/data/xml/XmlEntryPoints.cpp"
  [ZBDataReaderDataFuzz]="src/data/flatten/ZBDataReader.cpp src/typedesc/container/TDArrayRead.cpp"
  [ZBDataReaderTDFuzz]="src/data/flatten/ZBDataReader.cpp"
  [ZbVariantUnflattenFuzz]="src/data/flatten/ZbVariantFlatten.cpp"
  [TagDataTableFuzz]="src/editor/shell/TagDataTable.cpp"
  [ZUncompressDataFuzz]="src/panel/formats/ZCompress.cpp"
  [VIResourceReadersFuzz]="src/panel/load/VIFileInfo.cpp src/panel/load/VIResourceBytes.cpp src/panel/load/InstanceVIIndex.cpp"
  [InstanceVIIndexFuzz]="src/panel/load/InstanceVIIndex.cpp"
  [LibraryTextFuzz]="src/project/library/LibraryFile.cpp src/project/library/ProjectItem.cpp"
  [LibVersionFuzz]="src/project/library/LibVersionText.cpp src/linker/records/LibVersion.cpp"
  [IniTextFuzz]="src/platform/PlatformIniFile.cpp"
  [VIToLibRefFuzz]="src/project/library/VIToLibRef.cpp"
  [VITypeResourceFuzz]="src/panel/load/VITypeResource.cpp src/panel/load/VIResourceBytes.cpp"
  [BinDataReaderFuzz]="src/manager/format/BinDataReader.cpp"
  [ArchiveWriteFuzz]="src/editor/archive/ArchiveDirEdit.cpp src/editor/archive/ArchivePaletteEdit.cpp"
  [BuffersFuzz]="src/manager/memory/InputBuf.cpp"
  [CLStrListFuzz]="src/manager/text/StringCLStr.cpp"
  [CPStrListFuzz]="src/manager/text/StringCPStr.cpp src/manager/format/CPStrListFlatten.cpp"
  [CloneNameMapFuzz]="src/linker/vilife/CloneNameMapFlatten.cpp src/linker/vilife/CloneNameMap.cpp src/linker/vilife/CloneNames.cpp"
  [LinkIdentityUnflattenFuzz]="src/vi/LinkIdentityFlatten.cpp"
  [LinkNameSegmentsFuzz]="src/vi/LinkNameSegments.cpp"
  [TagInfoUnflattenFuzz]="src/IO/tags/TagListTransfer.cpp src/IO/tags/TagStrings.cpp"
  [TagFilterVariantFuzz]="src/IO/tags/TagFilterVariant.cpp src/IO/tags/TagStrings.cpp"
  [VisaNameFuzz]="src/IO/instruments/VisaNames.cpp src/IO/instruments/VisaSessions.cpp"
  [GpibAddressFuzz]="src/IO/instruments/GpibParse.cpp"
  [GpibCommandFuzz]="src/IO/instruments/GpibParse.cpp"
  [LocatorNameFuzz]="src/linker/locate/LocateNames.cpp src/linker/locate/FileLocator.cpp src/linker/locate/FolderSearch.cpp src/linker/locate/PathCase.cpp"
  [SavedLinkRecordFuzz]="src/linker/records/LinkRefSaveInfo.cpp src/linker/records/TypedLinkSaveInfo.cpp
                        src/linker/records/LegacyLinkRecord.cpp src/linker/records/HeapLinkSaveInfo.cpp
                        src/linker/records/ExtFuncLinkSaveInfo.cpp src/linker/records/VILinkRefInfo.cpp
                        src/linker/records/SaveInfoFields.cpp"
  [SetAsideRecordFuzz]="src/linker/refs/ResourceLinkSaveInfo.cpp src/linker/refs/GILinkSaveInfo.cpp
                       src/linker/refs/ResourceLinks.cpp src/variable/VariableSaveInfo.cpp"
  [UnFlattenRefsFuzz]="src/linker/registry/LinkObjLinkInfo.cpp"
  [DataSpaceRefFuzz]="src/linker/refs/DSRefReading.cpp src/linker/refs/DSToDSLinkRef.cpp
                     src/linker/refs/DSToExtFuncLinkRef.cpp src/linker/refs/DSToCINLinkRef.cpp
                     src/linker/refs/DSToScriptLinkRef.cpp src/linker/refs/DSToCallByRefLinkRef.cpp
                     src/linker/linkclass/DataSpaceLinkRef.cpp"
  [VIToVIRefsFuzz]="src/linker/refs/VIToVILinkRefReaders.cpp src/linker/refs/VIToVILinkRef.cpp
                    src/linker/refs/VIToStaticVILinkRef.cpp src/linker/refs/VIToVIBaseLinkRef.cpp
                    src/linker/refs/VIToVINamedLinkRef.cpp src/linker/refs/VIToVISigSaveInfo.cpp
                    src/linker/refs/VICallerCallee.cpp"
  [DNAssemblyNameFuzz]="src/dotnet/DNAssemblyName.cpp"
  [DNTypeNameFuzz]="src/dotnet/DNTypeName.cpp src/dotnet/DNText.cpp"
  [DSTMReadFuzz]="src/typedesc/core/dstm/DSTMSaved.cpp"
  [ElfLinkerFuzz]="src/manager/app/ElfLinker.cpp"
  [FlatExtFuzz]="src/manager/numeric/FloatClassify.cpp"
  [FlatTDDataFuzz]="src/typedesc/core/flat/TDDataBlock.cpp src/typedesc/measure/TDVariant.cpp
                    src/typedesc/measure/TDExtDataOps.cpp src/typedesc/measure/TDMeasureDataOps.cpp
                    src/typedesc/measure/TDTimestamp.cpp"
  [FlatTDFuzz]="src/typedesc/core/flat/FlatTD.cpp src/typedesc/core/descriptor/TDFlatForm.cpp
                src/typedesc/core/descriptor/TDFactory.cpp src/typedesc/measure/TDMeasureData.cpp
                src/typedesc/measure/TDMeasureDataSaved.cpp src/typedesc/measure/TDMeasureFlavor.cpp
                src/typedesc/measure/TDExtData.cpp"
  [FlatTDWithoutNamesFuzz]="src/data/core/FlatTDWithoutNames.cpp src/data/core/FunctionTDTrailer.cpp"
  [LongTypeStringFuzz]="src/data/flatten/LongTypeStrings.cpp src/data/core/TDMapSize.cpp"
  [NewDataSpaceFuzz]="src/exec/dataspace/DataSpaceData.cpp"
  [NumFormatParserFuzz]="src/manager/format/FormatParser.cpp"
  [OpenVIImageFuzz]="src/context/app/VIImageOpen.cpp src/manager/resfile/RsrcMapParse.cpp
                     src/linker/LinkerServices.cpp"
  [LoadInstrumentFuzz]="src/panel/load/LoadInstrument.cpp src/panel/load/VISaveRecord.cpp
                        src/panel/load/VILoadErrors.cpp src/panel/load/VITypeResource.cpp
                        src/panel/load/VIFileDate.cpp"
  [ObjectIdFuzz]="src/objmgr/objectids/ObjectIds.cpp src/objmgr/objectids/ObjectIdSizing.cpp
                  src/typedesc/core/flat/FlatRIDoSize.cpp"
  [PathRecordFuzz]="src/manager/path/FlatPathRecord.cpp src/manager/path/PathRecord.cpp"
  [PathTextFuzz]="src/manager/path/PathFormatReader.cpp"
  [PrintfFuzz]="src/manager/format/PrintfEngine.cpp"
  [RefnumFuzz]="src/typedesc/refnum/TDOMIdKinds.cpp src/typedesc/refnum/TDOMIdOldForms.cpp
                src/typedesc/refnum/TDOMIdHandles.cpp src/typedesc/refnum/TDRefnumHandles.cpp
                src/typedesc/refnum/TDRefnumImp.cpp src/typedesc/refnum/TDSimpleRefnum.cpp
                src/typedesc/refnum/TDContainerRIDo.cpp src/typedesc/refnum/TDContainerRefnum.cpp
                src/objmgr/objectids/ObjectIdSizing.cpp src/data/mutation/RIDoMutation.cpp"
  [ResFileFuzz]="src/manager/resfile/RsrcMapParse.cpp src/manager/resfile/ZBResFile.cpp
                 src/manager/resfile/ZBResFileLookup.cpp src/manager/resfile/ZBResource.cpp
                 src/manager/resfile/ZBResFileImage.cpp"
  [SavedTypeListFuzz]="src/typedesc/core/saved/TDSavedTypeList.cpp src/typedesc/core/descriptor/TDSaved.cpp
                       src/typedesc/core/descriptor/TDDataReader.cpp src/typedesc/measure/TDMeasureDataSaved.cpp"
  [TDAttributeFuzz]="src/typedesc/core/descriptor/TDName.cpp src/typedesc/core/descriptor/TDTypedef.cpp src/typedesc/core/descriptor/TDEnum.cpp
                     src/typedesc/core/descriptor/TDUnits.cpp"
  [TextToNumFuzz]="src/manager/format/TextNum.cpp"
  [TimeFormatParserFuzz]="src/manager/format/TimeFormatParser.cpp"
  [TimeTextFuzz]="src/diagram/format/TimeText.cpp src/manager/format/AbsTimeText.cpp src/manager/format/RelTimeText.cpp"
  [TraceLogFuzz]="src/manager/diag/TraceLogParser.cpp"
  [TypeMutationFuzz]="src/data/mutation/TypeMutationCore.cpp src/data/mutation/IVIIdentityForm.cpp"
  [TypeStringFuzz]="src/data/mutation/TypeStrings.cpp"
  [UnitStringFuzz]="src/diagram/format/UnitParser.cpp src/diagram/format/UnitString.cpp"
  [FormatNodeFuzz]="src/diagram/format/FormatEngine.cpp src/diagram/format/FormatValueText.cpp src/diagram/format/FormatSpecText.cpp src/diagram/format/FormatCheck.cpp src/diagram/format/FormatNodes.cpp src/diagram/format/NumberText.cpp"
  [ScanNodeFuzz]="src/diagram/format/ScanEngine.cpp src/diagram/format/ScanValue.cpp src/diagram/format/ScanNodes.cpp src/diagram/format/FormatCheck.cpp"
  [StringNodeFuzz]="src/diagram/format/RegExp.cpp src/diagram/format/RegExpCodes.cpp src/diagram/format/MatchPattern.cpp src/diagram/format/Tokenize.cpp src/diagram/format/Spreadsheet.cpp src/diagram/format/ExternalStrings.cpp"
  [VIFlexNavigationFuzz]="src/data/viflex/VIFlexNavigation.cpp"
  [WildcardMatchFuzz]="src/manager/files/FileNames.cpp"
  [XmlElementFinderFuzz]="src/data/xml/XmlElementFinder.cpp"
  [AccessListFuzz]="src/server/base/TcpAccessList.cpp src/server/base/VIAccessList.cpp src/server/base/AccessListText.cpp"
  [ErrorCodeFileFuzz]="src/execsupp/errors/ErrorCodeParse.cpp src/execsupp/errors/ErrorCodeCache.cpp"
  [ErrorCodeDataFuzz]="src/execsupp/errors/ErrorCodeLookup.cpp"
  [PrefRecordFuzz]="src/editor/appres/PrefExchange.cpp src/editor/appres/PrefCommit.cpp"
  [AppTrailerFuzz]="src/editor/appres/AppTrailerRecord.cpp"
  [CIntWalkersFuzz]="src/server/cintf/CIntDataAccess.cpp src/server/cintf/CIntDescriptors.cpp"
  [ArchiveDirFuzz]="src/editor/archive/ArchiveDirectory.cpp src/editor/archive/ArchiveList.cpp"
  [ArchivePackingFuzz]="src/editor/archive/ArchiveData.cpp"
  [ZCompDataFuzz]="src/editor/archive/ArchiveData.cpp"
  [ClassTableFuzz]="src/server/base/ZBObjClassTable.cpp src/server/base/ZBObjClassIDMap.cpp src/server/base/ZBObjLookups.cpp"
  [DataRunConvertFuzz]="src/manager/numeric/NumArrayConvert.cpp"
  [DatalogFuzz]="src/execsupp/fileio/DatalogFormat.cpp src/execsupp/fileio/DatalogIndex.cpp src/execsupp/fileio/DatalogRecords.cpp src/execsupp/fileio/DatalogInput.cpp"
  [CommandActionFuzz]="src/server/remote/frontpanel/commands/FPServerCommands.cpp src/server/remote/frontpanel/commands/FPServerHandlers.cpp src/server/remote/frontpanel/message/FPBuildPacket.cpp"
  [FPConnectionFuzz]="src/server/remote/frontpanel/packet/FPPacket.cpp src/server/remote/frontpanel/connection/FPConnectionIO.cpp"
  [VIImageWalkFuzz]="src/server/remote/frontpanel/message/FPVIImage.cpp src/server/remote/frontpanel/packet/FPPacket.cpp"
  [FPReadBinaryFuzz]="src/execsupp/fileio/FileRead.cpp"
  [HTPEndianizeFuzz]="src/server/remote/packets/HTPEndianize.cpp"
  [HTPGreetingFuzz]="src/server/remote/packets/HTPGreeting.cpp"
  [RTAliasTailFuzz]="src/server/remote/commands/RTAliases.cpp"
  [RTCommandDispatchFuzz]="src/server/remote/commands/RTCommandAction.cpp src/server/remote/commands/RTCommandBasic.cpp
                           src/server/remote/commands/RTCommandStubs.cpp src/server/remote/commands/RTCommandTable.cpp
                           src/server/remote/commands/RTConfirmPassword.cpp src/server/remote/commands/RTCommandVI.cpp
                           src/server/remote/connections/RTHostAuth.cpp"
  [RTConnectionFuzz]="src/server/remote/connections/RTConnectionIO.cpp src/server/remote/connections/RTConnection.cpp
                      src/server/remote/messages/RTMessageBuild.cpp src/server/remote/messages/RTMessageRowsTails.cpp"
  [RTDownloadRecordFuzz]="src/server/remote/download/RTDownloadRecord.cpp"
  [RTEstablishFuzz]="src/server/remote/connections/RTEstablish.cpp src/server/remote/packets/HTPGreeting.cpp"
  [RTPanelDataFuzz]="src/server/remote/paneldata/RTBlocks.cpp src/server/remote/paneldata/RTPanelPack.cpp
                     src/server/remote/paneldata/RTPanelData.cpp"
  [RTTransferTargetFuzz]="src/server/remote/commands/RTTransferFile.cpp"
  [RTVICommandsFuzz]="src/server/remote/commands/RTCommandRunQueue.cpp"
  [RTZBSBTailFuzz]="src/server/remote/commands/RTCodeLibraries.cpp"
  [CliParamVectorFuzz]="src/server/tcp/client/CliParamVector.cpp src/server/tcp/message/TSParamVector.cpp"
  [CliCallReplyFuzz]="src/server/tcp/client/CliCallReplyReader.cpp"
  [CliReplyReadersFuzz]="src/server/tcp/client/CliReplyReaders.cpp src/server/tcp/server/TSObjRefWalk.cpp"
  [ServerConnectionFuzz]="src/server/tcp/connection/TSReadMachine.cpp src/server/tcp/message/TSMessage.cpp src/server/tcp/server/ServerConnection.cpp
                          src/server/tcp/connection/TSWritePump.cpp"
  [ServerLineFuzz]="src/server/net/NetInterfaceClient.cpp src/server/net/ServiceLocator.cpp"
  [ServerRequestsFuzz]="src/server/tcp/server/TSCallRequests.cpp src/server/tcp/server/TSBodyRequest.cpp
                        src/server/tcp/server/TCPServerRequestHandler.cpp src/server/tcp/server/TSVectorRequests.cpp"
  [TCPPacketInflateFuzz]="src/server/tcp/message/TCPPacketInflateHelper.cpp"
  [TSGreetingFuzz]="src/server/tcp/message/TSMessage.cpp"
  [TSParamVectorFuzz]="src/server/tcp/message/TSParamVector.cpp src/server/tcp/message/TSVectorPrefix.cpp src/server/tcp/message/TSBodyFields.cpp"
  [TSRefBodiesFuzz]="src/server/tcp/message/TSRefBodies.cpp src/server/tcp/message/TSBodyFields.cpp"
  [WebRequestFuzz]="src/server/web/WebConnInfo.cpp src/server/web/WebFiles.cpp src/server/web/WebPanelImages.cpp"
  [InstanceVINameFuzz]="src/vi/InstanceVINames.cpp"
  [LibraryLoadFuzz]="src/project/library/ZBLibraryLoad.cpp"
  [ProjectXmlReaderFuzz]="src/project/document/ProjectDataBuilder.cpp src/project/document/ProjectXmlEscape.cpp"
  [StringReadFuzz]="src/typedesc/string/TDStringRead.cpp"
  [TypeArrayFormFuzz]="src/server/vis/values/TypeArrayForm.cpp"
  [VIInfoFromDiskFuzz]="src/server/vis/app/VIInfoFromDisk.cpp src/panel/load/VIFileInfo.cpp"
  [VRQGuidTextFuzz]="src/platform/VRQGuid.cpp src/platform/VRQGuidText.cpp"
  [VRQNumberTextFuzz]="src/platform/VRQNumberText.cpp"
  [VRQUudecodeFuzz]="src/platform/VRQUuencode.cpp"
  [VersResFuzz]="src/editor/appres/VersRes.cpp"
  [VIServerSessionFuzz]="src/server/tcp/connection/TSReadMachine.cpp src/server/tcp/connection/TSWritePump.cpp src/server/tcp/server/ServerConnection.cpp
                         src/server/tcp/connection/ConnInfo.cpp"
  [RTSessionFuzz]="src/server/remote/connections/RTConnectionIO.cpp src/server/remote/connections/RTConnection.cpp"
  [WebSessionFuzz]="src/server/web/WebConnInfo.cpp src/server/web/WebReply.cpp"
  [WriteStatusTextFuzz]="src/execsupp/sharewire/WriteStatusText.cpp"
  [SharewireURLFuzz]="src/execsupp/sharewire/SharewireURL.cpp src/platform/VRQTavroURL.cpp"
)

# Lines of the host-target connection that no host's message reaches.
rt_connection_unreachable="src/server/remote/connections/RTConnectionIO.cpp:82-84 a read completes only on a connection its start left reading, writing besides, or closing
                           src/server/remote/connections/RTConnectionIO.cpp:100-101 the establishment runs from its connection's own read completion, which the connection outlives
                           src/server/remote/connections/RTConnectionIO.cpp:139-141 the tail's read starts from the header's completion, when no read is in progress
                           src/server/remote/connections/RTConnectionIO.cpp:161-162 the protocol goes only at the engine's end, after its reads
                           src/server/remote/connections/RTConnectionIO.cpp:165-167 the socket layer calls a read's callback with read events only
                           src/server/remote/connections/RTConnectionIO.cpp:196-198 a write in progress always has its packet
                           src/server/remote/connections/RTConnectionIO.cpp:202-204 a packet leaves the buffer when its write ends or is given up, before the next is built
                           src/server/remote/connections/RTConnectionIO.cpp:219-220 the socket layer completes only the write the connection started
                           src/server/remote/connections/RTConnectionIO.cpp:278-280 a packet is sent only when the connection may write now
                           src/server/remote/connections/RTConnectionIO.cpp:478-479 the header's read starts only when the last read has completed
                           src/server/remote/connections/RTConnectionIO.cpp:660-661 the engine posts only acknowledgements and run-queue notices to the FIFO
                           src/server/remote/connections/RTConnectionIO.cpp:311-313 the engine's own disconnect waits for the close (the target's quit or a context's end, never a host's message)
                           src/server/remote/connections/RTConnectionIO.cpp:326-333 the engine looks up the connection that serves a context or a VI; the fake host's protocol serves none
                           src/server/remote/connections/RTConnectionIO.cpp:508-516 deferred commands schedule the next read; the least command action defers none (RTCommandDispatchFuzz)
                           src/server/remote/connections/RTConnectionIO.cpp:568-574 the engine's own disconnect waits for the close (the target's quit or a context's end, never a host's message)
                           src/server/remote/connections/RTConnectionIO.cpp:576-616 the disconnect and the shutdown are the engine's (its quit, a context's end), never a host's
                           src/server/remote/connections/RTConnectionIO.cpp:684-712 the engine's own requests to the host wait here (its disconnect, its synchronous calls), not a host's messages
                           src/server/remote/connections/RTConnection.cpp:38-49 the wiring census of the start-up
                           src/server/remote/connections/RTConnection.cpp:95-99 the protocol layer's un-initialisation at the engine's end
                           src/server/remote/connections/RTConnection.cpp:109-123 no caller: the connection base's accessors, which the host-target reads do not use
                           src/server/remote/connections/RTConnection.cpp:140-146 no caller asks the host-target queue for an empty element
                           src/server/remote/connections/RTConnection.cpp:182-187 no host message enters a call into the list resumed at the close"

# Lines of those modules that no input of the target can reach, one range a line:
# "file:first-last why" (or "file:line why"). They are not counted.
declare -A unreachable=(
  [VITypeResourceFuzz]="src/panel/load/VIResourceBytes.cpp:39-46 the look-up by name serves the loading of code resources, which the type reader does not make
                        src/panel/load/VIResourceBytes.cpp:48-54 the bytes are copied out by the descriptive readers only (VIResourceReadersFuzz)
                        src/panel/load/VIResourceBytes.cpp:63-76 the words and strings in a resource are read by the descriptive readers only (VIResourceReadersFuzz)
                        src/panel/load/VIResourceBytes.cpp:78-103 the type reader opens its file by identity; the opening by path is the descriptive readers' (VIResourceReadersFuzz)"
  [RTSessionFuzz]="$rt_connection_unreachable"
  [RTConnectionFuzz]="$rt_connection_unreachable
                     src/server/remote/messages/RTMessageBuild.cpp:55-57 no message of op-code 0 is ever queued
                     src/server/remote/messages/RTMessageBuild.cpp:220-228 only the tests ask for a row's builder or owned pointer alone"
  [VIServerSessionFuzz]="src/server/tcp/server/ServerConnection.cpp:38-79 the dispatch table is built at compile time
                         src/server/tcp/server/ServerConnection.cpp:111-113 the engine's start-up admits connections; the target sets the flag itself
                         src/server/tcp/server/ServerConnection.cpp:205-222 a context's end and a change of access list come from the engine, not the stream
                         src/server/tcp/connection/ConnInfo.cpp:46-48 no caller asks the server's queue for an empty element
                         src/server/tcp/connection/ConnInfo.cpp:72-74 the server pings a peer only when the engine checks the connection, on its timers
                         src/server/tcp/connection/ConnInfo.cpp:82-85 the registry goes at the engine's end
                         src/server/tcp/connection/ConnInfo.cpp:113-150 counting, closing and rechecking every connection are the engine's (a context's end, a change of access list)
                         src/server/tcp/server/ServerConnection.cpp:139-141 the server says goodbye when the engine closes it, not on a peer's frame
                         src/server/tcp/server/ServerConnection.cpp:182-186 the target starts no VI server, so no request checks a reference (ServerRequestsFuzz)
                         src/server/tcp/server/ServerConnection.cpp:365-378 the target starts no VI server, so no request asks for the peer's version or checks a reference (ServerRequestsFuzz)
                         src/server/tcp/connection/TSWritePump.cpp:147-173 the target starts no VI server, so no request queues its reply (ServerRequestsFuzz)"
  [DataSpaceRefFuzz]="src/linker/refs/DSToDSLinkRef.cpp:40-42 a call site is keyed by a clone's source only for a cloned reentrant callee, and a callee is cloned only when it has code; the target's VIs have none
                     src/linker/refs/DSToDSLinkRef.cpp:108-125 a callee is cloned for its call site only when it has code; the target's VIs have none
                     src/linker/refs/DSToDSLinkRef.cpp:133-156 only a call-site clone is released, and a callee is cloned only when it has code; the target's VIs have none
                     src/linker/refs/DSToDSLinkRef.cpp:174 only a call-site clone is released, and a callee is cloned only when it has code; the target's VIs have none
                     src/linker/refs/DSToScriptLinkRef.cpp:38-63 the engine has no link object of a script library (the script loader's hook stays empty): no script reference gets a refee to patch"
  [LocatorNameFuzz]="src/linker/locate/FileLocator.cpp:98-109 the target installs no archive services, and its names come with no context of a built application's archive
                    src/linker/locate/FileLocator.cpp:125-130 the names come with the searched folder's path, never a pseudo path
                    src/linker/locate/FileLocator.cpp:136-140 the names come with the searched folder's path, never a pseudo path
                    src/linker/locate/FileLocator.cpp:229-232 the names come with no context, so no target library chain resolves a pseudo entry further up
                    src/linker/locate/FileLocator.cpp:244-250 the target installs no archive services, and its names come with no context of a built application's archive
                    src/linker/locate/FileLocator.cpp:252-262 no caller: the engine cannot prompt for a file, so it never asks for the prompt's options"
  [LoadInstrumentFuzz]="src/panel/load/LoadInstrument.cpp:118-120 the target loads without code: a code block's set-up routine would run the input
                       src/panel/load/LoadInstrument.cpp:382-401 the target loads without code: a code block's set-up routine would run the input
                       src/panel/load/LoadInstrument.cpp:421-425 the data space's links are read only for a VI with code, and the target loads without code
                       src/panel/load/LoadInstrument.cpp:484-488 the target loads without code: a code block's set-up routine would run the input
                       src/panel/load/VIFileDate.cpp:23-33 the target installs no archive services, and its context is no built application's
                       src/panel/load/VIFileDate.cpp:41-44 the target installs no archive services, and its context is no built application's
                       src/panel/load/VIFileDate.cpp:47-62 the target's VI is no archive member
                       src/panel/load/VIFileDate.cpp:77-78 the target installs no archive services, and its context is no built application's"
  [SetAsideRecordFuzz]="src/linker/refs/ResourceLinks.cpp:21-69 the resource readers drop the record they read: no reference or object of these kinds is made from one
                       src/linker/refs/ResourceLinks.cpp:76-100 the resource readers drop the record they read: no reference or object of these kinds is made from one
                       src/linker/refs/ResourceLinks.cpp:107-130 the resource readers drop the record they read: no reference or object of these kinds is made from one"
  [ZUncompressDataFuzz]="src/panel/formats/ZCompress.cpp:56 the target's configuration names no compression level
                        src/panel/formats/ZCompress.cpp:80 the target compresses only the handles it expanded, at valid levels
                        src/panel/formats/ZCompress.cpp:85 the expanded data are at most 1 MiB, far from 4 GiB
                        src/panel/formats/ZCompress.cpp:88 the memory zone does not refuse a block of at most 1.1 MiB
                        src/panel/formats/ZCompress.cpp:98 the memory zone does not refuse to shrink a block
                        src/panel/formats/ZCompress.cpp:100-107 compress2 given room for the worst case fails only when memory is short, which the zone is not
                        src/panel/formats/ZCompress.cpp:132 the memory zone does not refuse a block of at most 1 MiB
                        src/panel/formats/ZCompress.cpp:148-149 inflate fails for memory only when the C heap is short, which it is not"
  [VRQGuidTextFuzz]="src/platform/VRQGuid.cpp:51-62 a made GUID takes no outside bytes"
  [ArchiveDirFuzz]="src/editor/archive/ArchiveList.cpp:74-77 the handles grow by at most 12 bytes an entry of an input of at most 1 MiB
                    src/editor/archive/ArchiveList.cpp:115-123 the archive's file is opened by the archive file reader; the target lists one in memory"
  [ProjectXmlReaderFuzz]="src/project/document/ProjectXmlEscape.cpp:13-26 the escape tables are made at compile time"
  [VIInfoFromDiskFuzz]="src/panel/load/VIFileInfo.cpp:76 the target installs no archive services
                        src/panel/load/VIFileInfo.cpp:82-87 only the loader reads the version of a file it opened
                        src/panel/load/VIFileInfo.cpp:102-108 the application methods ask for neither the help path nor the help tag
                        src/panel/load/VIFileInfo.cpp:210-217 the target's file is named Info.vi, which is no instance name
                        src/panel/load/VIFileInfo.cpp:221-232 the application methods do not read the version resource
                        src/server/vis/app/VIInfoFromDisk.cpp:58-60 the target has no editor context"
  [InstanceVINameFuzz]="src/vi/InstanceVINames.cpp:61-63 the linker installs the look-up of link objects, which the target has none of
                        src/vi/InstanceVINames.cpp:127-151 finding the owner VI walks a context's VIs, which the target has none of
                        src/vi/InstanceVINames.cpp:158 the target has no VI to take the Saved name of
                        src/vi/InstanceVINames.cpp:165 the target has no VI to take the Saved name of
                        src/vi/InstanceVINames.cpp:198-263 renaming instances needs VIs, which the target has none of"
  [RTAliasTailFuzz]="src/server/remote/commands/RTAliases.cpp:49-63 the command that adds the aliases runs on a connection only (RTCommandDispatchFuzz)"
  [RTTransferTargetFuzz]="src/server/remote/commands/RTTransferFile.cpp:54 the target passes the default root, which is absolute
                          src/server/remote/commands/RTTransferFile.cpp:58-100 the folders and the file are made by the command only, which runs on a connection
                          src/server/remote/commands/RTTransferFile.cpp:137-156 the command runs on a connection only (RTCommandDispatchFuzz)"
  [RTZBSBTailFuzz]="src/server/remote/commands/RTCodeLibraries.cpp:37-132 the library commands' own steps run on a connection only (RTCommandDispatchFuzz)
                    src/server/remote/commands/RTCodeLibraries.cpp:154-225 the library commands run on a connection only (RTCommandDispatchFuzz)"
  [TCPPacketInflateFuzz]="src/server/tcp/message/TCPPacketInflateHelper.cpp:42 the target always reads a handle
                          src/server/tcp/message/TCPPacketInflateHelper.cpp:49 the target always reads a handle
                          src/server/tcp/message/TCPPacketInflateHelper.cpp:75 the target always reads a handle
                          src/server/tcp/message/TCPPacketInflateHelper.cpp:86 the target always reads a handle
                          src/server/tcp/message/TCPPacketInflateHelper.cpp:127 the memory zone does not refuse a pointer of at most 256 bytes
                          src/server/tcp/message/TCPPacketInflateHelper.cpp:166-167 a string's flattened form is its length word and its bytes, all there
                          src/server/tcp/message/TCPPacketInflateHelper.cpp:183-185 the body is read outside any context, as the target's server has none
                          src/server/tcp/message/TCPPacketInflateHelper.cpp:226 the memory zone does not refuse a descriptor no longer than the body
                          src/server/tcp/message/TCPPacketInflateHelper.cpp:243-245 the target reads each datum right at the offset, which never leaves the body
                          src/server/tcp/message/TCPPacketInflateHelper.cpp:251-253 the target gives each datum the rest of the body, never more"
  [RTPanelDataFuzz]="src/server/remote/paneldata/RTBlocks.cpp:75-77 the memory zone does not refuse a block no longer than the input
                     src/server/remote/paneldata/RTPanelPack.cpp:41 the target's data space has an entry for each of its objects
                     src/server/remote/paneldata/RTPanelPack.cpp:44-45 the target lays every object's data out as a cluster
                     src/server/remote/paneldata/RTPanelPack.cpp:167 the memory zone does not refuse the default of an int32 or a string
                     src/server/remote/paneldata/RTPanelPack.cpp:192 the target's data space has two objects, which a packet of none does not match
                     src/server/remote/paneldata/RTPanelPack.cpp:203 the target lays every object's data out as a cluster
                     src/server/remote/paneldata/RTPanelData.cpp:129-131 the target's data space is no VI's: the engine's contexts hold none
                     src/server/remote/paneldata/RTPanelData.cpp:146-164 the target's data space is no VI's, so a user update stops before it looks for the object
                     src/server/remote/paneldata/RTPanelPack.cpp:53-68 the comparison with the default values is the packing's
                     src/server/remote/paneldata/RTPanelPack.cpp:72-129 the packing of panel data, which the target sends, not reads
                     src/server/remote/paneldata/RTPanelData.cpp:33-121 the display updates and their chart requests, which the target sends, not reads
                     src/server/remote/paneldata/RTPanelData.cpp:167-177 the clearing of chart history, which the target sends, not reads"
  [AccessListFuzz]="src/server/base/TcpAccessList.cpp:108-203 host and domain entries are not queried, so that no input waits for the resolver
                    src/server/base/TcpAccessList.cpp:219-232 host and domain entries are not queried, so that no input waits for the resolver
                    src/server/base/TcpAccessList.cpp:369-380 the peer's name and the resolver's choice are the connections' and the tests', not the lists'
                    src/server/base/AccessListText.cpp:23 a list holds fewer entries than its input has bytes, far from 2 GiB of them
                    src/server/base/AccessListText.cpp:25 the memory zone does not refuse a list's small handle
                    src/server/base/AccessListText.cpp:27 the memory zone does not refuse a list's small handle"
  [ClassTableFuzz]="src/server/base/ZBObjClassTable.cpp:63-76 the object managers' reader of record words is installed, not looked up
                    src/server/base/ZBObjClassTable.cpp:83 the target registers no class of its own
                    src/server/base/ZBObjClassTable.cpp:115-131 the registration of classes is the start-up's
                    src/server/base/ZBObjClassTable.cpp:142-143 the object managers' hooks, which the look-ups do not call
                    src/server/base/ZBObjClassTable.cpp:148-150 the object managers' hooks, which the look-ups do not call
                    src/server/base/ZBObjClassTable.cpp:152-156 the object managers' hooks, which the look-ups do not call"
  [TSRefBodiesFuzz]="src/server/tcp/message/TSRefBodies.cpp:130-146 the split of a qualified name and the reply's writer run in the request, after the body is read
                     src/server/tcp/message/TSRefBodies.cpp:198-217 the call's reply is written by the request, after the body is read
                     src/server/tcp/message/TSRefBodies.cpp:232-246 the new VI's reply is written by the request, after the body is read"
  [ServerLineFuzz]="src/server/net/NetInterfaceClient.cpp:25-69 the requests to the network-interface service need its connection
                    src/server/net/NetInterfaceClient.cpp:91-104 the list is refreshed through the service's connection
                    src/server/net/ServiceLocator.cpp:33-61 the locator's answers are noted by its connection only
                    src/server/net/ServiceLocator.cpp:68-80 the names are shaped for the requests sent to the locator
                    src/server/net/ServiceLocator.cpp:83-138 the exchange with the locator needs its connection
                    src/server/net/ServiceLocator.cpp:145-150 the locator's time limit is read from the configuration for its connection
                    src/server/net/ServiceLocator.cpp:152-167 the escape is made for the requests sent to the locator
                    src/server/net/ServiceLocator.cpp:190-258 the look-ups, publications and listings ask the locator over its connection
                    src/server/net/ServiceLocator.cpp:290-308 the client's start, stop and registrations are the engine's, not the lines'"
  [WebRequestFuzz]="src/server/web/WebConnInfo.cpp:67-181 the connection's socket reads, which the target stands in for by feeding the reader the socket layer's pieces
                    src/server/web/WebConnInfo.cpp:282-284 the file of a reply is closed by its sending, over a connection
                    src/server/web/WebConnInfo.cpp:286-398 the registry, opening and closing of connections are the listener's
                    src/server/web/WebConnInfo.cpp:400-406 the peer's name is asked by the log, the refusals and the hand-over of a connection
                    src/server/web/WebConnInfo.cpp:425-445 the answer to a request read is sent over its connection
                    src/server/web/WebFiles.cpp:15-64 the confinement and the types of the files served are the sending's, over a connection
                    src/server/web/WebFiles.cpp:117-167 a file is sent over its connection
                    src/server/web/WebPanelImages.cpp:130-228 the panel images and their server push are sent over a connection by a renderer
                    src/server/web/WebPanelImages.cpp:236-244 the renderer and the image cache's clock are set by the engine and the tests
                    src/server/web/WebPanelImages.cpp:332-413 the command's answer, the image cache and the push list need a connection and a renderer"
  [ServerConnectionFuzz]="src/server/tcp/server/ServerConnection.cpp:38-79 the dispatch table is built at compile time
                          src/server/tcp/server/ServerConnection.cpp:111-113 the target admits connections through their flag itself
                          src/server/tcp/server/ServerConnection.cpp:205-220 a context's end and a change of access list come from the engine, not the stream
                          src/server/tcp/server/ServerConnection.cpp:139-141 the server says goodbye when the engine closes it, not on a peer's frame
                          src/server/tcp/server/ServerConnection.cpp:162-170 the target starts no VI server, so no request retains a reference (ServerRequestsFuzz)
                          src/server/tcp/server/ServerConnection.cpp:182-186 the target starts no VI server, so no request checks a reference (ServerRequestsFuzz)
                          src/server/tcp/server/ServerConnection.cpp:365-378 the target starts no VI server, so no request asks for the peer's version or checks a reference (ServerRequestsFuzz)
                          src/server/tcp/connection/TSWritePump.cpp:147-173 the target starts no VI server, so no request queues its reply (ServerRequestsFuzz)
                          src/server/tcp/message/TSMessage.cpp:89-94 the server writes its headers with the packet writer; only a client encodes one"
  [FlatTDDataFuzz]="src/typedesc/measure/TDExtDataOps.cpp:72 this system makes no OLE variant: every slot stays null
                    src/typedesc/measure/TDExtDataOps.cpp:101 this system makes no OLE variant: every slot stays null"
  [FlatTDFuzz]="src/typedesc/core/descriptor/TDFlatForm.cpp:27-28 the target installs the conversion of old layouts, as the engine does
                src/typedesc/measure/TDMeasureFlavor.cpp:34-35 only measurement data write their flavor, into their own flat form"
  [XmlDataReaderFuzz]="src/data/xml/XmlDataReader.cpp:323 the target's texts are at most 1 MiB
                       src/data/xml/XmlDataReader.cpp:543 a type of code 0x40 is always an array"
  [OpenVIImageFuzz]="src/context/app/VIImageOpen.cpp:26 the target opens under its own valid path
                     src/context/app/VIImageOpen.cpp:51-52 the linker's loader fails only when an open file cannot count its types
                     src/context/app/VIImageOpen.cpp:56-57 the linker's services install the closing of the load file
                     src/context/app/VIImageOpen.cpp:65-66 the linker's loader gives a VI whenever it succeeds
                     src/linker/LinkerServices.cpp:35 no delayed un-initialisation closes VIs while the close operation ends
                     src/linker/LinkerServices.cpp:47 the opening always names the VI it looks for
                     src/linker/LinkerServices.cpp:57 the opening passes its identity, its output and the file it opened
                     src/linker/LinkerServices.cpp:60 the opening loads only the VI it did not find in memory
                     src/linker/LinkerServices.cpp:63 an open file always counts its types
                     src/manager/resfile/RsrcMapParse.cpp:221 the map reader refuses a map shorter than the empty one before"
  [STRGResFuzz]="src/objmgr/core/OMSTRGResources.cpp:29 only a changed resource refuses to leave its file, and the file is opened read-only from an image"
  [RCGenPathFuzz]="src/objmgr/generic/RCGenPaths.cpp:24 the text's parts are refused when empty or above 255 characters before, the base's are named and short, and the name is the target's own
                   src/objmgr/generic/RCGenPaths.cpp:36 every index below the base's depth names a component
                   src/objmgr/generic/RCGenPaths.cpp:67 every index below the base's depth names a component
                   src/objmgr/generic/RCGenPaths.cpp:87 the target passes its own path variable
                   src/objmgr/generic/RCGenPaths.cpp:115 the target passes the path it built and its own text variable"
  [RefnumFuzz]="src/data/mutation/RIDoMutation.cpp:47 identities convert only for data older than 0x08002126, whose object references take the old form
                src/data/mutation/RIDoMutation.cpp:68 its one caller passes the block it checked
                src/data/mutation/RIDoMutation.cpp:71-73 its one caller found the embedded type in the same block
                src/data/mutation/RIDoMutation.cpp:112 the kinds that lead here were read from the block's first two bytes
                src/data/mutation/RIDoMutation.cpp:114 the conversion is asked only towards the current form
                src/data/mutation/RIDoMutation.cpp:122 its one caller passes the block it checked
                src/data/mutation/RIDoMutation.cpp:138 the descriptor layer passes the block and size it made
                src/data/mutation/RIDoMutation.cpp:140 the descriptor layer passes the block it made
                src/data/mutation/RIDoMutation.cpp:152-154 every conversion leaves a block in place
                src/data/mutation/RIDoMutation.cpp:159-176 no reader of identities or refnums calls them
                src/objmgr/objectids/ObjectIdSizing.cpp:35-39 the descriptor layer sizes identities through RIDoFlatSize only"
)

# The llvm tools of clang's own version.
version=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
tools=/usr/lib/llvm-$version/bin
if [[ ! -x $tools/llvm-profdata || ! -x $tools/llvm-cov ]]; then
  sudo_cmd=""
  [[ $(id -u) -ne 0 ]] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "llvm-$version" >/dev/null
fi

build=${ZB_FUZZ_COVERAGE_BUILD:-build/fuzz-coverage}
minimum=${ZB_FUZZ_COVERAGE_MIN:-80}
flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" \
  -DZB_BUILD_TESTS=OFF -DZB_BUILD_BENCH=OFF -DZB_BUILD_FUZZ=OFF -DZB_BUILD_FUZZ_REPLAY=ON >/dev/null
cmake --build $build

corpus_root=${ZB_FUZZ_CORPUS:-$HOME/.cache/zembrol-fuzz}
targets=("$@")
((${#targets[@]})) || targets=($(cd $build/fuzz && ls -- *FuzzReplay | sed 's/Replay$//'))
profiles=$build/profiles
rm -rf $profiles
mkdir -p $profiles

printf '%-22s %-46s %7s %7s %7s\n' target module lines covered percent
below=()
for target in "${targets[@]}"; do
  program=$build/fuzz/${target}Replay
  LLVM_PROFILE_FILE="$profiles/$target-%p.profraw" "$program" "$build/fuzz/seeds/corpus/$target" \
    "fuzz/regressions/$target" "$corpus_root/$target" >/dev/null 2>&1 ||
    echo "$target: the replay failed" >&2
  $tools/llvm-profdata merge -sparse "$profiles/$target"-*.profraw -o "$profiles/$target.profdata"
  if [[ -z ${modules[$target]:-} ]]; then
    printf '%-22s %-46s\n' "$target" "(no module named in scripts/fuzz-coverage.sh)"
    below+=("$target (no module)")
    continue
  fi
  # Compiled through the compiler cache, file names are relative to the build folder.
  $tools/llvm-cov export -format=lcov "$program" -instr-profile="$profiles/$target.profdata" |
    python3 "$ZB_ROOT/scripts/coverage-table.py" "$target" "$ZB_ROOT" "${modules[$target]}" \
      "${unreachable[$target]:-}" 2> "$profiles/$target.percent"
  percent=$(cat "$profiles/$target.percent")
  if ! python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) >= float(sys.argv[2]) else 1)" "$percent" "$minimum"; then
    below+=("$target ($percent %)")
  fi
done
if ((${#below[@]})); then
  echo "below $minimum % of their modules' lines:"
  printf '  %s\n' "${below[@]}"
  exit 1
fi
