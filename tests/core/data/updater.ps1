$ErrorActionPreference = 'Stop'
$release = $args[0]
$zip = $args[1]
$exe = Join-Path $release 'pathwend.exe'
$staging = Join-Path (Split-Path -Parent $release) ((Split-Path -Leaf $release) + '.update-' + [guid]::NewGuid().ToString('N'))
$archive = $zip
function Test-Running {
  $found = @(Get-Process -Name 'pathwend' -ErrorAction SilentlyContinue | Where-Object { try { $_.Path -eq $exe } catch { $false } })
  return ($found.Count -gt 0)
}
try {
  $deadline = (Get-Date).AddSeconds(60)
  while (Test-Running) {
    if ((Get-Date) -gt $deadline) { throw 'pathwend.exe did not exit within 60 seconds' }
    Start-Sleep -Milliseconds 500
  }
  if ([System.IO.Path]::GetExtension($zip) -ne '.zip') {
    $archive = $zip + '.zip'
    Move-Item -LiteralPath $zip -Destination $archive -Force
  }
  New-Item -ItemType Directory -Path $staging | Out-Null
  Expand-Archive -LiteralPath $archive -DestinationPath $staging -Force
  Get-ChildItem -LiteralPath $staging -Force | Copy-Item -Destination $release -Recurse -Force
  Start-Process -FilePath $exe -WorkingDirectory $release
} catch {
  if (-not (Test-Running)) {
    Start-Process -FilePath $exe -WorkingDirectory $release
  }
} finally {
  Remove-Item -LiteralPath $staging -Recurse -Force -ErrorAction SilentlyContinue
  Remove-Item -LiteralPath $archive -Force -ErrorAction SilentlyContinue
  Remove-Item -LiteralPath $zip -Force -ErrorAction SilentlyContinue
}
