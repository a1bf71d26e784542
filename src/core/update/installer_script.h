#pragma once

namespace pw {

// The installer written next to the executable as "updater.ps1" and started
// detached with two arguments: the program folder and the verified package.
//
// It must run on a stock Windows PowerShell 5.1 (.NET Framework) as well as
// on PowerShell 7, so it keeps to cmdlets and syntax both have. Order:
//   1. wait (at most 60 s) until no process runs this folder's pathwend.exe;
//   2. unpack into a fresh staging folder beside the program folder;
//      Expand-Archive of 5.1 accepts only names ending in ".zip", so a
//      package named otherwise is first renamed in its own folder;
//   3. only after a complete unpack, copy the staged files over the program;
//   4. start the program;
//   5. remove the package and the staging folder, whatever happened.
// On any failure before the copy, the program is left as it was and started
// again unless it still runs. ASCII only: 5.1 reads a script without a byte
// order mark in the system's ANSI code page.
inline constexpr char kInstallerScript[] =
    "$ErrorActionPreference = 'Stop'\n"
    "$release = $args[0]\n"
    "$zip = $args[1]\n"
    "$exe = Join-Path $release 'pathwend.exe'\n"
    "$staging = Join-Path (Split-Path -Parent $release) ((Split-Path -Leaf $release) + '.update-' + "
    "[guid]::NewGuid().ToString('N'))\n"
    "$archive = $zip\n"
    "function Test-Running {\n"
    "  $found = @(Get-Process -Name 'pathwend' -ErrorAction SilentlyContinue | Where-Object { try { $_.Path -eq $exe } "
    "catch { $false } })\n"
    "  return ($found.Count -gt 0)\n"
    "}\n"
    "try {\n"
    "  $deadline = (Get-Date).AddSeconds(60)\n"
    "  while (Test-Running) {\n"
    "    if ((Get-Date) -gt $deadline) { throw 'pathwend.exe did not exit within 60 seconds' }\n"
    "    Start-Sleep -Milliseconds 500\n"
    "  }\n"
    "  if ([System.IO.Path]::GetExtension($zip) -ne '.zip') {\n"
    "    $archive = $zip + '.zip'\n"
    "    Move-Item -LiteralPath $zip -Destination $archive -Force\n"
    "  }\n"
    "  New-Item -ItemType Directory -Path $staging | Out-Null\n"
    "  Expand-Archive -LiteralPath $archive -DestinationPath $staging -Force\n"
    "  Get-ChildItem -LiteralPath $staging -Force | Copy-Item -Destination $release -Recurse -Force\n"
    "  Start-Process -FilePath $exe -WorkingDirectory $release\n"
    "} catch {\n"
    "  if (-not (Test-Running)) {\n"
    "    Start-Process -FilePath $exe -WorkingDirectory $release\n"
    "  }\n"
    "} finally {\n"
    "  Remove-Item -LiteralPath $staging -Recurse -Force -ErrorAction SilentlyContinue\n"
    "  Remove-Item -LiteralPath $archive -Force -ErrorAction SilentlyContinue\n"
    "  Remove-Item -LiteralPath $zip -Force -ErrorAction SilentlyContinue\n"
    "}\n";

} // namespace pw
