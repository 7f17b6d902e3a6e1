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
  [ConvertTypeAndDataFuzz]="src/data/flatten/TypeAndDataConversion.cpp"
  [FlatStringNodeFuzz]="src/data/flatten/FlatStringNodes.cpp"
  [FlattenedSessionFuzz]="src/objmgr/sessions/FlattenedSessions.cpp"
  [MeasureConvertFuzz]="src/data/measure/MDTCopyConvert.cpp src/data/measure/MDTDynamicData.cpp"
  [OwnedFlatTDFuzz]="src/data/core/FlatTDForms.cpp src/data/core/DefaultData.cpp src/data/core/CopyData.cpp
                     src/data/core/CompareData.cpp"
  [RCGenEventDataFuzz]="src/objmgr/generic/RCGenEventData.cpp"
  [RCGenPathFuzz]="src/objmgr/generic/RCGenPaths.cpp"
  [STRGResFuzz]="src/objmgr/core/OMZBResources.cpp"
  [TDNotationFuzz]="src/typedesc/builtin/TDNotationReader.cpp src/typedesc/builtin/TDNotationBuilder.cpp"
  [TypeStringToZbVariantFuzz]="src/data/flatten/ZbVariantFlatGData.cpp src/data/mutation/TypeStrings.cpp"
  [VIFlexDataFuzz]="src/data/viflex/VIFlexDataReader.cpp src/data/viflex/VIFlexSimpleReader.cpp
                    src/data/viflex/VIFlexExports.cpp"
  [VariantTDRListFuzz]="src/data/variant/VariantTDRLists.cpp src/data/variant/VariantTDRModify.cpp
                        src/data/variant/VariantTDRQueries.cpp"
  [XmlDataReaderFuzz]="src/data/xml/XmlDataReader.cpp src/data/xml/XmlEntryPoints.cpp"
  [ZBDataReaderDataFuzz]="src/data/flatten/ZBDataReader.cpp src/typedesc/container/TDArrayRead.cpp"
  [ZBDataReaderTDFuzz]="src/data/flatten/ZBDataReader.cpp"
  [ZbVariantUnflattenFuzz]="src/data/flatten/ZbVariantFlatten.cpp"
  [BinDataReaderFuzz]="src/manager/format/BinDataReader.cpp"
  [BuffersFuzz]="src/manager/memory/InputBuf.cpp"
  [CLStrListFuzz]="src/manager/text/StringCLStr.cpp"
  [CPStrListFuzz]="src/manager/text/StringCPStr.cpp src/manager/format/CPStrListFlatten.cpp"
  [DNAssemblyNameFuzz]="src/dotnet/DNAssemblyName.cpp"
  [DNTypeNameFuzz]="src/dotnet/DNTypeName.cpp src/dotnet/DNText.cpp"
  [DSTMReadFuzz]="src/typedesc/core/DSTMSaved.cpp"
  [ElfLinkerFuzz]="src/manager/app/ElfLinker.cpp"
  [FlatExtFuzz]="src/manager/numeric/FloatClassify.cpp"
  [FlatTDDataFuzz]="src/typedesc/core/TDDataBlock.cpp src/typedesc/measure/TDVariant.cpp
                    src/typedesc/measure/TDExtData.cpp src/typedesc/measure/TDMeasureData.cpp
                    src/typedesc/measure/TDTimestamp.cpp"
  [FlatTDFuzz]="src/typedesc/core/FlatTD.cpp src/typedesc/core/TDFlatForm.cpp
                src/typedesc/core/TDFactory.cpp src/typedesc/measure/TDMeasureData.cpp
                src/typedesc/measure/TDMeasureFlavor.cpp src/typedesc/measure/TDExtData.cpp"
  [FlatTDWithoutNamesFuzz]="src/data/core/FlatTDWithoutNames.cpp src/data/core/FunctionTDTrailer.cpp"
  [LongTypeStringFuzz]="src/data/flatten/LongTypeStrings.cpp src/data/core/TDMapSize.cpp"
  [NumFormatParserFuzz]="src/manager/format/FormatParser.cpp"
  [OpenVIImageFuzz]="src/context/app/VIImages.cpp src/manager/resfile/RsrcMapParse.cpp
                     src/linker/LinkerServices.cpp"
  [ObjectIdFuzz]="src/objmgr/objectids/ObjectIds.cpp src/typedesc/core/FlatRIDoSize.cpp"
  [PathRecordFuzz]="src/manager/path/FlatPathRecord.cpp src/manager/path/PathRecord.cpp"
  [PathTextFuzz]="src/manager/path/PathFormatReader.cpp"
  [PrintfFuzz]="src/manager/format/PrintfEngine.cpp"
  [RefnumFuzz]="src/typedesc/refnum/TDOMIdKinds.cpp src/typedesc/refnum/TDOMIdOldForms.cpp
                src/typedesc/refnum/TDOMIdHandles.cpp src/typedesc/refnum/TDRefnumHandles.cpp
                src/typedesc/refnum/TDRefnumImp.cpp src/typedesc/refnum/TDSimpleRefnum.cpp
                src/typedesc/refnum/TDContainerRIDo.cpp src/typedesc/refnum/TDContainerRefnum.cpp
                src/objmgr/objectids/ObjectIds.cpp src/data/mutation/RIDoMutation.cpp"
  [ResFileFuzz]="src/manager/resfile/RsrcMapParse.cpp src/manager/resfile/ZBResFile.cpp
                 src/manager/resfile/ZBResFileLookup.cpp src/manager/resfile/ZBResource.cpp
                 src/manager/resfile/ZBResFileImage.cpp"
  [SavedTypeListFuzz]="src/typedesc/core/TDSavedTypeList.cpp src/typedesc/core/TDSaved.cpp
                       src/typedesc/core/TDDataReader.cpp src/typedesc/measure/TDMeasureData.cpp"
  [TDAttributeFuzz]="src/typedesc/core/TDName.cpp src/typedesc/core/TDTypedef.cpp src/typedesc/core/TDEnum.cpp
                     src/typedesc/core/TDUnits.cpp"
  [TextToNumFuzz]="src/manager/format/TextNum.cpp"
  [TimeFormatParserFuzz]="src/manager/format/TimeFormatParser.cpp"
  [TraceLogFuzz]="src/manager/diag/TraceLogParser.cpp"
  [TypeMutationFuzz]="src/data/mutation/TypeMutationCore.cpp src/data/mutation/IVIIdentityForm.cpp"
  [TypeStringFuzz]="src/data/mutation/TypeStrings.cpp"
  [VIFlexNavigationFuzz]="src/data/viflex/VIFlexNavigation.cpp"
  [WildcardMatchFuzz]="src/manager/files/FileNames.cpp"
  [XmlElementFinderFuzz]="src/data/xml/XmlElementFinder.cpp"
)

# Lines of those modules that no input of the target can reach, one range a line:
# "file:first-last why" (or "file:line why"). They are not counted.
declare -A unreachable=(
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
